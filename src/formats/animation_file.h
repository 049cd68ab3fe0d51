// Reading animation (.TVR) files. The file stores no layout of its own: an
// optional three-byte header (frame count modulo 256, time gap, wait gap),
// then per frame optional position words (X, Y: signed 16-bit,
// little-endian) and an image block. A block is width - 1 and height - 1 as
// 16-bit little-endian words, then per scan line from the top the planes 3,
// 2, 1, 0, ceil(width / 8) bytes each with the leftmost pixel in bit 7, then
// one zero word: 4 x ceil(width / 8) x height + 6 bytes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/types.h"

namespace formats {

// all: header, position words, block; frames: position words, block; none:
// blocks only. The order is that of preference when several fit.
enum class AnimationLayout { All, Frames, None };
inline constexpr std::array<AnimationLayout, 3> AllLayouts{AnimationLayout::All, AnimationLayout::Frames,
                                                           AnimationLayout::None};

// "all", "frames", "none"; and back.
const char* LayoutName(AnimationLayout layout);
std::optional<AnimationLayout> LayoutFromName(std::string_view name);

inline constexpr size_t AnimationHeaderBytes = 3;
inline constexpr size_t PositionWordBytes = 4;
inline constexpr size_t ImageBlockOverhead = 6;  // the two size words and the closing zero word
inline constexpr size_t MaxImageBlockBytes = 65535;
// No file of the format has more frames: the program's frame table has
// 1000 slots, and so does the engine's. Reading stops at the 1001st, so a
// file of tiny blocks costs no more memory than a real one.
inline constexpr size_t MaxAnimationFrames = 1000;
// The longest file of the format: the header and the most frames, each
// with its position words and the largest block.
inline constexpr size_t MaxAnimationFileBytes =
    AnimationHeaderBytes + MaxAnimationFrames * (PositionWordBytes + MaxImageBlockBytes);

// The bytes of the block of a width x height frame.
size_t ImageBlockBytes(int width, int height);

struct AnimationHeader {
    uint8_t FrameCount = 0;  // the number of frames modulo 256
    uint8_t TimeGap = 0;
    uint8_t WaitGap = 0;
};

struct AnimationFrame {
    size_t Offset = 0;       // where the frame's record starts: its position words, else its block
    size_t BlockOffset = 0;  // where its image block starts
    size_t BlockSize = 0;
    int Width = 0;
    int Height = 0;
    bool HasPosition = false;
    int16_t X = 0;
    int16_t Y = 0;
};

struct AnimationFile {
    AnimationLayout Layout = AnimationLayout::None;
    bool HasHeader = false;
    AnimationHeader Header;
    std::vector<AnimationFrame> Frames;

    // False when the header's count is not the number of frames modulo 256:
    // worth telling, but the file is still read.
    bool FrameCountMatches() const { return !HasHeader || Header.FrameCount == Frames.size() % 256; }
};

enum class LayoutProblem {
    None,
    EmptyFile,
    TruncatedHeader,  // shorter than the three-byte header
    TruncatedBlock,   // a block runs past the end of the file
    BlockTooLarge,    // a block's size words make it longer than 65535 bytes
    BadZeroWord,      // a block does not end with its zero word
    TrailingBytes,    // bytes after the last whole frame, too few for another
    TooManyFrames,    // more frames than any file of the format holds
};

struct LayoutParse {
    AnimationFile File;  // the frames read before the problem, when there is one
    LayoutProblem Problem = LayoutProblem::None;
    size_t ProblemOffset = 0;  // where the file stops making sense in this layout
    std::string Error;         // the problem in words, with its offset
    bool Fits() const { return Problem == LayoutProblem::None; }
};

// Reads the file as a sequence of well-formed frames in the layout.
LayoutParse ParseAnimationFile(std::span<const uint8_t> bytes, AnimationLayout layout);

struct LayoutDetection {
    std::array<LayoutParse, 3> Tries;       // one per layout, in the order of AllLayouts
    std::vector<AnimationLayout> Fitting;   // those that fit, preferred first
    std::optional<AnimationLayout> Chosen;  // the first of Fitting

    const LayoutParse& Of(AnimationLayout layout) const { return Tries[static_cast<size_t>(layout)]; }
};

// Tries every layout.
LayoutDetection DetectLayouts(std::span<const uint8_t> bytes);

// A frame's pixels as colour numbers 0-15, Width x Height, row-major. frame
// must come from parsing these same bytes; otherwise refused.
Result<std::vector<uint8_t>> DecodeFramePixels(std::span<const uint8_t> bytes, const AnimationFrame& frame);

}  // namespace formats
