// Animated pictures of 16 colours that loop forever: GIF through giflib,
// lossless WebP through libwebp's animation encoder. Bytes out; the caller
// writes the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/types.h"

namespace formats {

enum class PictureFormat { Gif, Webp };

// "gif", "webp"; and back.
const char* PictureFormatName(PictureFormat format);
std::optional<PictureFormat> PictureFormatFromName(std::string_view name);

// One frame of the animation: its colour numbers 0-15 (Width x Height,
// row-major) with its top left corner at X, Y on the canvas, before
// scaling. What lies outside the canvas is cut off; what of the canvas it
// leaves uncovered is the background.
struct PictureFrame {
    int X = 0, Y = 0;
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
    int DelayMs = 0;  // how long it shows; a GIF keeps it to the nearest 10 ms
};

struct AnimatedPicture {
    int Width = 0, Height = 0;  // the canvas, before scaling
    int Scale = 1;              // each pixel becomes Scale x Scale
    uint8_t Background = 0;     // colour number of what no frame covers
    Palette16 Palette{};
    std::vector<PictureFrame> Frames;
};

// The largest picture, after scaling, that is encoded: the WebP format's own
// limit a side, and a bound on the memory one frame takes.
inline constexpr int MaxPictureSide = 16383;
inline constexpr int64_t MaxPicturePixels = int64_t{1} << 24;

// The frame delays of count frames at fps frames a second, in milliseconds:
// GIF counts in hundredths of a second, so every frame is round(100 / fps)
// of them; a WebP frame starts at round(k x 1000 / fps) ms, so the delays
// add up to the exact rate.
std::vector<int> FrameDelaysMs(PictureFormat format, size_t count, int fps);

// The animation as a GIF (a global colour table of the 16 colours, every
// frame a full-canvas image after a graphics control extension with its
// delay, a NETSCAPE2.0 extension with loop count 0) or as a lossless, exact
// WebP of loop count 0 (libwebp shows a frame equal to the one before as
// one frame of both delays, and makes a single frame a still picture).
Result<std::vector<uint8_t>> EncodeAnimatedPicture(const AnimatedPicture& picture, PictureFormat format);

}  // namespace formats
