#include "support/bench_support.h"
#include "program/program_reset.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "program/conversion/frame_capture.h"
#include "program/conversion/pcx_loader.h"
#include "frontends/scripted/scripted.h"
#include "pc/graphics/graphics.h"
#include "program/settings/settings_file.h"
#include "program/textui/screen.h"

namespace bench {

namespace {

std::string* Scratch = nullptr;

void RemoveScratch() {
    if (!Scratch) return;
    std::error_code ignored;
    std::filesystem::remove_all(*Scratch, ignored);
}

// xorshift32: the same pictures on every run.
uint32_t NextRandom(uint32_t state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// The 128-byte header of a 640x480 picture in four planes of one bit.
std::vector<uint8_t> Header() {
    std::vector<uint8_t> header(128, 0);
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = 1;
    header[3] = 1;
    header[8] = (640 - 1) & 0xFF;
    header[9] = (640 - 1) >> 8;
    header[10] = (480 - 1) & 0xFF;
    header[11] = (480 - 1) >> 8;
    for (int i = 0; i < 48; ++i) header[16 + i] = static_cast<uint8_t>(i * 5);
    header[65] = 4;
    header[66] = PlaneLineBytes;
    header[67] = 0;
    return header;
}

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
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot create a scratch directory");
        Scratch = new std::string(buffer.data());
        std::atexit(RemoveScratch);
    }
    return *Scratch;
}

void StartMachine(bool graphics) {
    ScriptedPowerOn();
    ResetProgram();
    if (graphics) {
        int16_t driver = 0, mode = 0;
        InitGraph(driver, mode, "");
    }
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
    std::vector<uint8_t> out = Header();
    for (size_t start = 0; start < lines.size(); start += PlaneLineBytes) {
        size_t end = start + PlaneLineBytes, i = start;
        while (i < end) {
            size_t run = 1;
            while (i + run < end && run < 63 && lines[i + run] == lines[i]) ++run;
            if (run > 1 || lines[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
            out.push_back(lines[i]);
            i += run;
        }
    }
    return out;
}

WorstCase WorstCasePicture(uint32_t seed) {
    WorstCase picture{{}, Header()};
    const size_t total = PictureLines * 4 * PlaneLineBytes;
    uint32_t state = seed;
    while (picture.Lines.size() < total) {
        state = NextRandom(state);
        int count = (state & 7) == 0 && picture.Lines.size() + 2 <= total ? 2 : 1;
        auto value = static_cast<uint8_t>(state >> 24);
        picture.File.push_back(static_cast<uint8_t>(0xC0 | count));
        picture.File.push_back(value);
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
        if ((state & 1) && value < 0xC0) {
            picture.File.push_back(value);
            picture.Lines.push_back(value);
            continue;
        }
        int count = 1 + static_cast<int>((state >> 1) % static_cast<uint32_t>(longest));
        if (picture.Lines.size() + static_cast<size_t>(count) > total) count = 1;
        picture.File.push_back(static_cast<uint8_t>(0xC0 | count));
        picture.File.push_back(value);
        picture.Lines.insert(picture.Lines.end(), static_cast<size_t>(count), value);
    }
    return picture;
}

std::string WriteScratchFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = ScratchDirectory() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace bench
