/*
 * Walks the bytes of an animation file under an assumed layout and records where each frame's
 * block lies; pixels are unpacked separately, from the same bytes and one such record. One cursor
 * moves from frame to frame, and the first rule broken ends the walk, keeping the frames read so
 * far. Detection repeats the walk for each layout and keeps every result, so a caller can also see
 * why a layout failed.
 */
#include "formats/animation_file.h"

#include <cstdio>

#include "formats/little_endian.h"

namespace formats {

namespace {

// Makes no bounds check: the caller must know that two bytes exist at this offset.
uint16_t Word(std::span<const uint8_t> bytes, size_t at) { return ReadLittleEndian16(bytes.data() + at); }

std::string At(size_t offset) { return "offset " + std::to_string(offset); }

std::string Bytes(size_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// Takes the parse by value, so the frames already gathered travel back with the problem.
LayoutParse Problem(LayoutParse parse, LayoutProblem problem, size_t offset, std::string error) {
    parse.Problem = problem;
    parse.ProblemOffset = offset;
    parse.Error = std::move(error);
    return parse;
}

}  // namespace

const char* LayoutName(AnimationLayout layout) {
    switch (layout) {
        case AnimationLayout::All:
            return "all";
        case AnimationLayout::Frames:
            return "frames";
        case AnimationLayout::None:
            return "none";
    }
    return "none";
}

std::optional<AnimationLayout> LayoutFromName(std::string_view name) {
    for (AnimationLayout layout : AllLayouts)
        if (name == LayoutName(layout)) return layout;
    return std::nullopt;
}

size_t ImageBlockBytes(int width, int height) {
    // The width rounds up to whole bytes: 9x2 gives 2 bytes a plane, 8 a line, 16 for both lines
    // and 22 with the overhead.
    return 4 * ((static_cast<size_t>(width) + 7) / 8) * static_cast<size_t>(height) + ImageBlockOverhead;
}

LayoutParse ParseAnimationFile(std::span<const uint8_t> bytes, AnimationLayout layout) {
    LayoutParse parse;
    AnimationFile& file = parse.File;
    file.Layout = layout;
    const size_t size = bytes.size();
    // Without this test an empty file would skip the loop and fit the layouts that have no header.
    // A file of just the three header bytes does fit, with no frames.
    if (size == 0) return Problem(std::move(parse), LayoutProblem::EmptyFile, 0, "the file is empty");

    size_t at = 0;
    if (layout == AnimationLayout::All) {
        if (size < AnimationHeaderBytes)
            return Problem(std::move(parse), LayoutProblem::TruncatedHeader, 0,
                           "the file is " + Bytes(size) + " long, shorter than the three-byte header");
        file.HasHeader = true;
        file.Header = AnimationHeader{bytes[0], bytes[1], bytes[2]};
        at = AnimationHeaderBytes;
    }
    const bool positions = layout != AnimationLayout::None;
    // The least a further frame takes before its block's length is known.
    const size_t recordHead = (positions ? PositionWordBytes : 0) + 4;

    while (at < size) {
        const size_t left = size - at;
        // From here on the position and size words can be read without further checks: 8 bytes are
        // left with positions, 4 without.
        if (left < recordHead)
            return Problem(std::move(parse), LayoutProblem::TrailingBytes, at,
                           Bytes(left) + " at " + At(at) + " after the last whole frame, too few for another");
        // Tested only while bytes remain, so a file that ends right after frame 1000 still fits.
        if (file.Frames.size() == MaxAnimationFrames)
            return Problem(std::move(parse), LayoutProblem::TooManyFrames, at,
                           "a frame " + std::to_string(MaxAnimationFrames + 1) + " at " + At(at) +
                               ", more than the " + std::to_string(MaxAnimationFrames) +
                               " frames a file of the format holds");
        AnimationFrame frame;
        frame.Offset = at;
        if (positions) {
            frame.HasPosition = true;
            // The cast brings back the sign: a stored FFFFh is -1.
            frame.X = static_cast<int16_t>(Word(bytes, at));
            frame.Y = static_cast<int16_t>(Word(bytes, at + 2));
            at += PositionWordBytes;
        }
        frame.BlockOffset = at;
        // The words hold size minus 1, so each side is 1 to 65536 and never zero.
        frame.Width = Word(bytes, at) + 1;
        frame.Height = Word(bytes, at + 2) + 1;
        frame.BlockSize = ImageBlockBytes(frame.Width, frame.Height);
        const std::string what = "the block of frame " + std::to_string(file.Frames.size() + 1) + " at " + At(at) +
                                 " (" + std::to_string(frame.Width) + "x" + std::to_string(frame.Height) + ", " +
                                 Bytes(frame.BlockSize) + ")";
        if (frame.BlockSize > MaxImageBlockBytes)
            return Problem(std::move(parse), LayoutProblem::BlockTooLarge, at,
                           what + " is longer than an image block can be (65535 bytes)");
        // Compares with what is left instead of adding to the cursor, so the sum cannot wrap.
        if (frame.BlockSize > size - at)
            return Problem(std::move(parse), LayoutProblem::TruncatedBlock, at,
                           what + " runs past the end of the file, " + Bytes(size - at) + " later");
        // Even a 1x1 block has 10 bytes, so this word never overlaps the size words.
        const size_t zeroWord = at + frame.BlockSize - 2;
        if (uint16_t word = Word(bytes, zeroWord); word != 0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04Xh", word);
            return Problem(std::move(parse), LayoutProblem::BadZeroWord, zeroWord,
                           what + " ends at " + At(zeroWord) + " with " + hex + " where its zero word belongs");
        }
        at += frame.BlockSize;
        file.Frames.push_back(frame);
    }
    return parse;
}

LayoutDetection DetectLayouts(std::span<const uint8_t> bytes) {
    LayoutDetection detection;
    for (AnimationLayout layout : AllLayouts) {
        // The enumerator's value is the index into Tries, so the enum and AllLayouts must keep the
        // same order.
        LayoutParse& parse = detection.Tries[static_cast<size_t>(layout)];
        parse = ParseAnimationFile(bytes, layout);
        if (parse.Fits()) detection.Fitting.push_back(layout);
    }
    // Fitting was filled in order of preference, so its front is the choice; when nothing fits,
    // Chosen stays empty.
    if (!detection.Fitting.empty()) detection.Chosen = detection.Fitting.front();
    return detection;
}

Result<std::vector<uint8_t>> DecodeFramePixels(std::span<const uint8_t> bytes, const AnimationFrame& frame) {
    using R = Result<std::vector<uint8_t>>;
    // The order matters: the size words are read only after the block is known to lie within the
    // bytes. They must then agree with the record, which catches a record taken from other bytes.
    if (frame.Width < 1 || frame.Height < 1 || frame.BlockSize != ImageBlockBytes(frame.Width, frame.Height) ||
        frame.BlockOffset > bytes.size() || frame.BlockSize > bytes.size() - frame.BlockOffset ||
        Word(bytes, frame.BlockOffset) + 1 != frame.Width || Word(bytes, frame.BlockOffset + 2) + 1 != frame.Height)
        return R::Failure("no image block of that frame at " + At(frame.BlockOffset));
    const auto width = static_cast<size_t>(frame.Width);
    const auto height = static_cast<size_t>(frame.Height);
    const size_t planeBytes = (width + 7) / 8;
    const uint8_t* data = bytes.data() + frame.BlockOffset + 4;
    std::vector<uint8_t> pixels(width * height);
    for (size_t y = 0; y < height; ++y) {
        // Planes 3, 2, 1, 0 in this order: plane k is at 3 - k.
        const uint8_t* line = data + y * 4 * planeBytes;
        for (size_t x = 0; x < width; ++x) {
            // Pixel 10 is in byte 1 of its plane, at bit 7 - 2 = 5.
            const auto bit = static_cast<unsigned>(7 - x % 8);
            uint8_t color = 0;
            // Plane k supplies bit k of the colour: a pixel set in planes 3 and 0 alone is 8 + 1 =
            // 9.
            for (size_t k = 0; k < 4; ++k)
                color = static_cast<uint8_t>(color | ((line[(3 - k) * planeBytes + x / 8] >> bit) & 1) << k);
            pixels[y * width + x] = color;
        }
    }
    return R::Success(std::move(pixels));
}

}  // namespace formats
