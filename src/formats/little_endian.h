// Words as the PC keeps them, in its memory and in every file make_tvr reads
// or writes: low byte first. The lowest layer, so that the machine, the
// program and the command line all use these.
#pragma once
#include <cstdint>

inline uint16_t ReadLittleEndian16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

inline void WriteLittleEndian16(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}
