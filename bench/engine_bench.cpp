// The emulated machine and the conversion: decoding pictures, grabbing
// frames, writing the animation file, and the single stores everything is
// built on.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "program/conversion/animation_file.h"
#include "program/conversion/frame_capture.h"
#include "formats/pcx_layout.h"
#include "program/conversion/pcx_decode_plain.h"
#include "program/conversion/pcx_loader.h"
#include "frontends/scripted/scripted.h"
#include "pc/graphics/graphics.h"
#include "pc/machine/text_memory.h"
#include "pc/machine/vga.h"
#include "program/settings/settings_file.h"
#include "support/bench_support.h"
#include "program/textui/screen.h"

namespace {

using namespace bench;

struct Picture {
    std::string Path;
    PlaneLines Lines;
    size_t FileBytes;
};

Picture MakePicture(const std::string& name, const PlaneLines& lines, const std::vector<uint8_t>& file) {
    return Picture{WriteScratchFile(name, file), lines, file.size()};
}

Picture MakePicture(const std::string& name, const PlaneLines& lines) {
    return MakePicture(name, lines, EncodePcx(lines));
}

// A benchmark that measured a wrong decode would be worthless: the planes
// must hold the picture afterwards.
void CheckDecoded(const Picture& picture) {
    for (int line = 0; line < PictureLines; ++line)
        for (int plane = 0; plane < 4; ++plane)
            for (int i = 0; i < PlaneLineBytes; ++i)
                if (PlaneByte(plane, static_cast<uint16_t>(line * PlaneLineBytes + i)) !=
                    picture.Lines[(line * 4 + plane) * PlaneLineBytes + i])
                    throw std::runtime_error(picture.Path + " decoded wrongly");
}

void RunLoadPcx(benchmark::State& state, const Picture& picture) {
    StartMachine(true);
    LoadPcx(picture.Path);
    CheckDecoded(picture);
    for (auto _ : state) {
        LoadPcx(picture.Path);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * picture.FileBytes));
    state.counters["file_bytes"] = static_cast<double>(picture.FileBytes);
    state.counters["pixels/s"] = benchmark::Counter(PicturePixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LoadPcx_LongRuns(benchmark::State& state) {
    static const Picture picture = MakePicture("BANDS.PCX", BandedPicture());
    RunLoadPcx(state, picture);
}
BENCHMARK(BM_LoadPcx_LongRuns)->Apply(Reported);

void BM_LoadPcx_Noise(benchmark::State& state) {
    static const Picture picture = MakePicture("NOISE.PCX", NoisePicture(0x2545F491));
    RunLoadPcx(state, picture);
}
BENCHMARK(BM_LoadPcx_Noise)->Apply(Reported);

void BM_LoadPcx_WorstCase(benchmark::State& state) {
    static const Picture picture = [] {
        WorstCase worst = WorstCasePicture(0x9E3779B9);
        return MakePicture("WORST.PCX", worst.Lines, worst.File);
    }();
    RunLoadPcx(state, picture);
}
BENCHMARK(BM_LoadPcx_WorstCase)->Apply(Reported);

// Literal bytes and counted runs of 1 to the argument, at random: the
// short-run decoder's other hard case, as its stretches between runs
// change length all the time.
void BM_LoadPcx_LiteralsAndShortRuns(benchmark::State& state) {
    static std::vector<Picture> pictures(64);
    auto longest = static_cast<int>(state.range(0));
    Picture& picture = pictures[static_cast<size_t>(longest)];
    if (picture.Path.empty()) {
        WorstCase mixed = MixedShortPicture(0x9E3779B9u + static_cast<uint32_t>(longest), longest);
        picture = MakePicture("MIXED" + std::to_string(longest) + ".PCX", mixed.Lines, mixed.File);
    }
    RunLoadPcx(state, picture);
}
BENCHMARK(BM_LoadPcx_LiteralsAndShortRuns)->Arg(2)->Arg(4)->Arg(16)->Arg(63)->Apply(Reported);

// The decoder alone, over the data of a picture in memory: the plain
// byte-by-byte reference against the fast path the loader uses, which must
// stay clearly faster to be worth its code. Argument 0 is noise, 1 the
// worst case, 2 long runs.
const std::vector<uint8_t>& DecoderInput(int64_t kind) {
    static const std::vector<uint8_t> inputs[3] = {EncodePcx(NoisePicture(0x2545F491)),
                                                   WorstCasePicture(0x9E3779B9).File, EncodePcx(BandedPicture())};
    return inputs[kind];
}

template <bool Fast>
void RunDecodePcx(benchmark::State& state) {
    const std::vector<uint8_t>& file = DecoderInput(state.range(0));
    std::span<const uint8_t> data(file.data() + formats::PcxHeaderBytes, file.size() - formats::PcxHeaderBytes);
    StartMachine(true);
    for (auto _ : state) {
        PcxDecoder decoder;
        StartPcxDecode(decoder, PlaneLineBytes);
        // In the loader's blocks, so the fast path pays its block ends too.
        for (size_t at = 0; at < data.size(); at += PcxBufferSize) {
            auto block = data.subspan(at, std::min<size_t>(PcxBufferSize, data.size() - at));
            if constexpr (Fast)
                DecodePcx(decoder, block);
            else
                DecodePcxPlain(decoder, block);
        }
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(PicturePixels, benchmark::Counter::kIsIterationInvariantRate);
}
void BM_DecodePcx_Plain(benchmark::State& state) { RunDecodePcx<false>(state); }
void BM_DecodePcx_Fast(benchmark::State& state) { RunDecodePcx<true>(state); }
BENCHMARK(BM_DecodePcx_Plain)->Arg(0)->Arg(1)->Arg(2)->Apply(Reported);
BENCHMARK(BM_DecodePcx_Fast)->Arg(0)->Arg(1)->Arg(2)->Apply(Reported);

// A grid of frames over the noise picture, every frame with its position
// and the file with its header: the most bytes a grid of this size writes.
void SetGrid(int16_t xSize, int16_t ySize, int16_t xNumber, int16_t yNumber) {
    SetFileName("BENCH");
    ConversionSettings.XStart = 0;
    ConversionSettings.YStart = 0;
    ConversionSettings.XSize = xSize;
    ConversionSettings.YSize = ySize;
    ConversionSettings.XNumber = xNumber;
    ConversionSettings.YNumber = yNumber;
    ConversionSettings.XCoord = 160;
    ConversionSettings.YCoord = 100;
    ConversionSettings.EnableAllHeader = 1;
    ConversionSettings.EnableHeader = 1;
    ConversionSettings.TimeGap = 5;
    ConversionSettings.WaitGap = 0;
}

void PrepareCapture(int16_t xSize, int16_t ySize, int16_t xNumber, int16_t yNumber) {
    static const Picture picture = MakePicture("GRID.PCX", NoisePicture(0x1234567));
    if (chdir(ScratchDirectory().c_str()) != 0) throw std::runtime_error("cannot enter the scratch directory");
    StartMachine(true);
    LoadPcx(picture.Path);
    SetGrid(xSize, ySize, xNumber, yNumber);
}

void ScriptFrameKeys(int frames) {
    for (int i = 0; i < frames; ++i) ScriptKey('k');
}

long FileLength(const char* name) {
    std::FILE* file = std::fopen(name, "rb");
    if (!file) return -1;
    std::fseek(file, 0, SEEK_END);
    long length = std::ftell(file);
    std::fclose(file);
    return length;
}

// Capture with one scripted key per frame, then the file.
void RunCaptureAndWrite(benchmark::State& state, int16_t xSize, int16_t ySize, int16_t xNumber, int16_t yNumber) {
    PrepareCapture(xSize, ySize, xNumber, yNumber);
    int frames = xNumber * yNumber;
    for (auto _ : state) {
        state.PauseTiming();
        ResetFrameCapture();
        ScriptFrameKeys(frames);
        state.ResumeTiming();
        int code = RunScripted([] {
            CaptureFrames();
            WriteAnimationFile();
        });
        if (code != -1) state.SkipWithError("the capture ended the program");
    }
    long length = FileLength("BENCH.tvr");
    if (length != 3 + frames * (4 + BlockSize)) state.SkipWithError("the animation file has the wrong length");
    state.SetBytesProcessed(state.iterations() * length);
    state.counters["file_bytes"] = static_cast<double>(length);
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CaptureAndWrite_1000x16x8(benchmark::State& state) { RunCaptureAndWrite(state, 16, 8, 40, 25); }
BENCHMARK(BM_CaptureAndWrite_1000x16x8)->Apply(Reported);

void BM_CaptureAndWrite_12x160x160(benchmark::State& state) { RunCaptureAndWrite(state, 160, 160, 4, 3); }
BENCHMARK(BM_CaptureAndWrite_12x160x160)->Apply(Reported);

// The two halves of the 1000-frame run apart, to see which one costs.
void BM_CaptureOnly_1000x16x8(benchmark::State& state) {
    PrepareCapture(16, 8, 40, 25);
    for (auto _ : state) {
        state.PauseTiming();
        ResetFrameCapture();
        ScriptFrameKeys(1000);
        state.ResumeTiming();
        RunScripted(CaptureFrames);
    }
    state.counters["frames/s"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CaptureOnly_1000x16x8)->Apply(Reported);

void BM_WriteOnly_1000x16x8(benchmark::State& state) {
    PrepareCapture(16, 8, 40, 25);
    ScriptFrameKeys(1000);
    RunScripted(CaptureFrames);
    for (auto _ : state) RunScripted(WriteAnimationFile);
    state.counters["frames/s"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WriteOnly_1000x16x8)->Apply(Reported);

// GetImage alone, for a frame of each shape: the block's bytes per second
// (memory speed is the aim: whole plane rows, not a call per byte). The
// 17-pixel-wide frame at an odd column needs every byte shifted.
void RunGetImage(benchmark::State& state, int16_t x, int16_t width, int16_t height) {
    PrepareCapture(16, 8, 1, 1);
    std::vector<uint8_t> block(ImageSize(x, 0, static_cast<int16_t>(x + width - 1), static_cast<int16_t>(height - 1)));
    int16_t y = 0;
    for (auto _ : state) {
        GetImage(x, y, static_cast<int16_t>(x + width - 1), static_cast<int16_t>(y + height - 1), block.data());
        benchmark::DoNotOptimize(block.data());
        y = static_cast<int16_t>((y + height) % (480 - height));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(block.size()));
}
void BM_GetImage_16x8(benchmark::State& state) { RunGetImage(state, 16, 16, 8); }
BENCHMARK(BM_GetImage_16x8)->Apply(Reported);
void BM_GetImage_160x160(benchmark::State& state) { RunGetImage(state, 160, 160, 160); }
BENCHMARK(BM_GetImage_160x160)->Apply(Reported);
void BM_GetImage_Unaligned_17x8(benchmark::State& state) { RunGetImage(state, 3, 17, 8); }
BENCHMARK(BM_GetImage_Unaligned_17x8)->Apply(Reported);
void BM_GetImage_640x80(benchmark::State& state) { RunGetImage(state, 0, 640, 80); }
BENCHMARK(BM_GetImage_640x80)->Apply(Reported);

// One byte stored at segment A000h through the map mask.
void BM_PlaneStore(benchmark::State& state) {
    StartMachine(true);
    uint16_t offset = 0;
    for (auto _ : state) {
        VideoStore(offset, static_cast<uint8_t>(offset));
        offset = static_cast<uint16_t>(offset + 1);
    }
    benchmark::DoNotOptimize(Vga.Planes[3][1]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlaneStore)->Apply(ReportedFastest);

// One character cell written by the text kit (character and attribute).
void BM_CellWrite(benchmark::State& state) {
    StartMachine(false);
    StartTextKit();
    uint8_t column = 1, row = 1;
    for (auto _ : state) {
        PutCell(column, row, 'x');
        if (++column > TextColumns) {
            column = 1;
            row = static_cast<uint8_t>(row % TextRows + 1);
        }
    }
    benchmark::DoNotOptimize(TextMemory[0]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CellWrite)->Apply(ReportedFastest);

}  // namespace

BENCHMARK_MAIN();
