// What the view probes share (header only, as the probes do not link the
// benchmark library): the long animation they play and how its pace is
// counted and told.
#pragma once
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// The most frames an animation file holds (a grid of at most 1000).
inline constexpr int MaxAnimationFrames = 1000;

// The bundled sample's eight 32x48 frames over and over: its three-byte
// header (the count modulo 256), then each frame's position words and
// block in turn.
inline void WriteLongAnimation(const std::string& path, int frames) {
    std::ifstream in(SAMPLE_TVR, std::ios::binary);
    std::vector<char> sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t FrameBytes = 4 + 4 * 4 * 48 + 6;  // position words, a 32x48 block
    if (sample.size() != 3 + 8 * FrameBytes) throw std::runtime_error("the sample is not 8 frames of 32x48");
    std::ofstream out(path, std::ios::binary);
    char header[3] = {static_cast<char>(frames % 256), sample[1], sample[2]};
    out.write(header, 3);
    for (int i = 0; i < frames; ++i) out.write(sample.data() + 3 + (i % 8) * FrameBytes, FrameBytes);
}

// Frame numbers as the display named them one after another: each new one
// is a frame shown, and the numbers it skipped are frames never shown.
struct PaceCount {
    int Frames = 1;  // in the file
    int Last = 0;
    int Shown = 0, Missed = 0;
    void Saw(int frame) {
        if (frame <= 0 || frame == Last) return;
        if (Last > 0) {
            ++Shown;
            Missed += (frame - Last + Frames) % Frames - 1;
        }
        Last = frame;
    }
};

inline void ReportPace(const std::string& where, int fps, const PaceCount& count, double seconds, double cpuShare) {
    std::printf("view, %-16s --fps %2d: %5.1f frames shown a second, %d of %d not shown, %5.1f%% of one core\n",
                where.c_str(), fps, count.Shown / seconds, count.Missed, count.Shown + count.Missed,
                cpuShare * 100);
}
