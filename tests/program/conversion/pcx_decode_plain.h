// The reference the loader's decoder is held to: one run at a time, one
// byte at a time, the map mask written before every store. For the tests,
// the PCX fuzz target and the decoder's benchmark.
#pragma once
#include <cstdint>
#include <span>

#include "program/conversion/pcx_decode.h"

// The same contract as DecodePcx: a block of the data after StartPcxDecode,
// blocks in order, a count byte that ends one block waiting for the next.
void DecodePcxPlain(PcxDecoder& decoder, std::span<const uint8_t> bytes);
