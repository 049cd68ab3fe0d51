// Builds animation files for tests, block by block, the way the capture and
// the writer lay them out.
#pragma once
#include <cstdint>
#include <vector>

namespace tvr_builder {

// width - 1, height - 1, then per scan line planes 3, 2, 1, 0 of
// ceil(width / 8) bytes, leftmost pixel in bit 7, then a zero word.
inline std::vector<uint8_t> EncodeImageBlock(const std::vector<uint8_t>& pixels, int width, int height) {
    const int planeBytes = (width + 7) / 8;
    std::vector<uint8_t> block = {static_cast<uint8_t>((width - 1) & 0xFF), static_cast<uint8_t>((width - 1) >> 8),
                                  static_cast<uint8_t>((height - 1) & 0xFF), static_cast<uint8_t>((height - 1) >> 8)};
    for (int y = 0; y < height; ++y) {
        for (int plane = 3; plane >= 0; --plane) {
            for (int i = 0; i < planeBytes; ++i) {
                uint8_t byte = 0;
                for (int bit = 0; bit < 8 && i * 8 + bit < width; ++bit)
                    if (pixels[static_cast<size_t>(y * width + i * 8 + bit)] >> plane & 1)
                        byte |= static_cast<uint8_t>(0x80 >> bit);
                block.push_back(byte);
            }
        }
    }
    block.push_back(0);
    block.push_back(0);
    return block;
}

struct Frame {
    int16_t X = 0, Y = 0;
    std::vector<uint8_t> Block;
};

inline void PutWord(std::vector<uint8_t>& out, int16_t value) {
    auto v = static_cast<uint16_t>(value);
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// header: the three-byte header; positions: the position words per frame.
inline std::vector<uint8_t> EncodeAnimationFile(bool header, bool positions, uint8_t timeGap, uint8_t waitGap,
                                                const std::vector<Frame>& frames) {
    std::vector<uint8_t> out;
    if (header) out = {static_cast<uint8_t>(frames.size() % 256), timeGap, waitGap};
    for (const Frame& frame : frames) {
        if (header || positions) {
            PutWord(out, frame.X);
            PutWord(out, frame.Y);
        }
        out.insert(out.end(), frame.Block.begin(), frame.Block.end());
    }
    return out;
}

}  // namespace tvr_builder
