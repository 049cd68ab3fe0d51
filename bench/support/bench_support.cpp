/*
 * Builds repeatable four-plane test pictures, turns them into PCX bytes and puts those on disk for
 * the benchmarks to load. Banded and noise pictures exist first as plane lines and go through the
 * PCX writer; the worst-case and mixed ones grow file and expected lines together, run by run, so
 * the two agree by construction. The scratch directory comes into being on first use and its
 * removal is tied to process exit.
 */
#include "support/bench_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "formats/pcx_image.h"
#include "support/pcx_files.h"

namespace bench {

namespace {

// Held by a pointer that is never deleted, so the path is still valid when the exit handler runs.
std::string* Scratch = nullptr;

void RemoveScratch() {
    if (!Scratch) return;
    // The error_code overload keeps a failed removal from throwing, which would terminate the
    // process inside an exit handler.
    std::error_code ignored;
    std::filesystem::remove_all(*Scratch, ignored);
}

// xorshift32: the same pictures on every run.
uint32_t NextRandom(uint32_t state) {
    // Zero maps to itself here, so a seed must be nonzero or every byte comes out zero.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// The header of a 640x480 picture in four planes of one bit, as the
// benchmarks' hand-made files have it.
std::vector<uint8_t> Header() { return pcx_files::Header(640, 480, PlaneLineBytes); }

}  // namespace

void ReportedFastest(benchmark::internal::Benchmark* benchmark) {
    benchmark->ComputeStatistics("min",
                                 [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void Reported(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMicrosecond);
    ReportedFastest(benchmark);
}

const std::string& ScratchDirectory() {
    if (!Scratch) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/make_tvr_bench.XXXXXX";
        // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot create a scratch directory");
        Scratch = new std::string(buffer.data());
        std::atexit(RemoveScratch);
    }
    return *Scratch;
}

PlaneLines BandedPicture() {
    PlaneLines lines;
    lines.reserve(PictureLines * 4 * PlaneLineBytes);
    for (int line = 0; line < PictureLines; ++line)
        for (int plane = 0; plane < 4; ++plane)
            lines.insert(lines.end(), PlaneLineBytes, static_cast<uint8_t>(((line / 16) * 4 + plane) * 0x35));
    return lines;
}

PlaneLines NoisePicture(uint32_t seed) {
    PlaneLines lines(PictureLines * 4 * PlaneLineBytes);
    uint32_t state = seed;
    for (uint8_t& byte : lines) {
        state = NextRandom(state);
        byte = static_cast<uint8_t>(state >> 24);
    }
    return lines;
}

std::vector<uint8_t> EncodePcx(const PlaneLines& lines) {
    formats::Result<std::vector<uint8_t>> file =
        formats::WritePcx16(pcx_files::SheetOfPlaneLines(640, PictureLines, lines));
    if (!file.Ok()) throw std::runtime_error(file.Error);
    return file.Value;
}

WorstCase WorstCasePicture(uint32_t seed) {
    WorstCase picture{{}, Header()};
    const size_t total = PictureLines * 4 * PlaneLineBytes;
    uint32_t state = seed;
    while (picture.Lines.size() < total) {
        state = NextRandom(state);
        // A pair needs room for both bytes, so the lines end at exactly total. Only that end is
        // checked: a pair may straddle two plane lines.
        int count = (state & 7) == 0 && picture.Lines.size() + 2 <= total ? 2 : 1;
        auto value = static_cast<uint8_t>(state >> 24);
        pcx_files::AppendCountedRun(picture.File, value, count);
        picture.Lines.insert(picture.Lines.end(), static_cast<size_t>(count), value);
    }
    return picture;
}

WorstCase MixedShortPicture(uint32_t seed, int longest) {
    WorstCase picture{{}, Header()};
    const size_t total = PictureLines * 4 * PlaneLineBytes;
    uint32_t state = seed;
    while (picture.Lines.size() < total) {
        state = NextRandom(state);
        auto value = static_cast<uint8_t>(state >> 24);
        // In PCX a byte with both top bits set is a run count, so values from C0h up cannot stand
        // as literals and fall through to a counted run.
        if ((state & 1) && value < 0xC0) {
            picture.File.push_back(value);
            picture.Lines.push_back(value);
            continue;
        }
        // Bit 0 already chose between literal and run, so the length comes from the bits above it:
        // with longest 4, a remainder of 3 gives a run of 4. longest must be 1 to 63, the most a
        // count byte holds.
        int count = 1 + static_cast<int>((state >> 1) % static_cast<uint32_t>(longest));
        if (picture.Lines.size() + static_cast<size_t>(count) > total) count = 1;
        pcx_files::AppendCountedRun(picture.File, value, count);
        picture.Lines.insert(picture.Lines.end(), static_cast<size_t>(count), value);
    }
    return picture;
}

std::string WriteScratchFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = ScratchDirectory() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // fclose is checked too, because buffered bytes may fail to reach the disk only then.
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace bench
