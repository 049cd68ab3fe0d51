// What the benchmarks share: a scratch directory, the emulated machine in a
// known state (the tests' StartMachine), and 640x480 16-colour PCX pictures:
// the product's writer's where it can make them, else built byte by byte
// on the tests' PCX fixture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/conversion_fixture.h"

namespace bench {

// What every benchmark here reports: times in microseconds and, besides
// the mean and median over repetitions, the fastest one (the least
// disturbed by whatever else the machine runs).
void Reported(benchmark::internal::Benchmark* benchmark);
// The same statistics, times in the library's default nanoseconds.
void ReportedFastest(benchmark::internal::Benchmark* benchmark);

inline constexpr int PlaneLineBytes = 80;  // 640 pixels, one bit each
inline constexpr int PictureLines = 480;
inline constexpr int PicturePixels = 640 * 480;

// A fresh directory under TMPDIR (or /tmp), removed at exit.
const std::string& ScratchDirectory();

using conversion_fixture::StartMachine;

// Decoded picture bytes, plane line after plane line (planes 0-3 of line 0,
// then of line 1, ...), PictureLines * 4 * PlaneLineBytes of them.
using PlaneLines = std::vector<uint8_t>;

// Horizontal bands: every plane line one value, so each line is two runs.
PlaneLines BandedPicture();
// Bytes from a fixed pseudo-random sequence: runs are rare.
PlaneLines NoisePicture(uint32_t seed);

// The file the product's PCX writer makes of the lines: runs of up to 63
// equal bytes within a plane line, a single byte of C0h or more as a run of
// one.
std::vector<uint8_t> EncodePcx(const PlaneLines& lines);
// The slowest picture found for the decoder: every byte a counted run, of
// one (how writers code single bytes of C0h and more) with a run of two in
// about every eight, so that no stretch of the file is all runs of one; the
// most runs per pixel, each taking the general path. Random values.
struct WorstCase {
    PlaneLines Lines;
    std::vector<uint8_t> File;
};
WorstCase WorstCasePicture(uint32_t seed);
// Literal bytes (below C0h) and counted runs of 1 to longest, half and
// half, at random.
WorstCase MixedShortPicture(uint32_t seed, int longest);

// Writes bytes to name in the scratch directory; gives the full path.
std::string WriteScratchFile(const std::string& name, const std::vector<uint8_t>& bytes);

}  // namespace bench
