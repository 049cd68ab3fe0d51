// What every reader and writer of this library shares: colours, the
// 16-colour palette and results that carry their error message.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace formats {

struct Rgb {
    uint8_t R = 0, G = 0, B = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

using Palette16 = std::array<Rgb, 16>;

// The 16 colours of VGA text mode, by colour number.
inline constexpr Palette16 StandardVgaPalette{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The colours as the VGA's colour registers hold them: each channel cut to
// its top 6 bits.
inline std::array<std::array<uint8_t, 3>, 16> VgaColorRegisters(const Palette16& palette) {
    std::array<std::array<uint8_t, 3>, 16> registers{};
    for (size_t i = 0; i < registers.size(); ++i)
        registers[i] = {static_cast<uint8_t>(palette[i].R >> 2), static_cast<uint8_t>(palette[i].G >> 2),
                        static_cast<uint8_t>(palette[i].B >> 2)};
    return registers;
}

// "#RRGGBB", the way messages name a colour.
std::string HexColor(Rgb color);

// A value, or the reason there is none. Error is a sentence fragment for the
// caller to put after the file's name ("make_tvr: hero.png: " + Error).
template <class T>
struct Result {
    T Value{};
    std::string Error;  // empty when it worked

    bool Ok() const { return Error.empty(); }
    explicit operator bool() const { return Ok(); }

    static Result Success(T value) { return Result{std::move(value), {}}; }
    static Result Failure(std::string error) { return Result{T{}, std::move(error)}; }
};

}  // namespace formats
