// Makes PNG pictures for the tests with libspng's encoder, and takes them
// apart chunk by chunk to damage them on purpose.
#pragma once
#include <spng.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace png_builder {

// What EncodePng is to write. The constructor takes what every picture needs; transparency and
// interlacing are set on the object afterwards. Samples must hold width x height x channels
// values, which PackRows checks.
struct PngRecipe {
    PngRecipe(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colorType, std::vector<uint16_t> samples,
            std::vector<std::array<uint8_t, 3>> palette = {})
        : Width(width),
          Height(height),
          BitDepth(bitDepth),
          ColorType(colorType),
          Samples(std::move(samples)),
          Palette(std::move(palette)) {}

    uint32_t Width = 1;
    uint32_t Height = 1;
    uint8_t BitDepth = 8;
    uint8_t ColorType = SPNG_COLOR_TYPE_TRUECOLOR;
    // Per pixel, row-major, the samples in PNG order (grey; grey, alpha;
    // R, G, B; R, G, B, A; or the palette index), each as stored at its depth.
    std::vector<uint16_t> Samples;
    std::vector<std::array<uint8_t, 3>> Palette;  // PLTE, when not empty
    // Entry i is the alpha of palette entry i. PNG allows fewer alphas than colours, and the
    // colours left over are opaque.
    std::vector<uint8_t> PaletteAlpha;            // tRNS of an indexed picture, when not empty
    bool ColorKey = false;                        // tRNS of grey or RGB
    // On the scale of the bit depth, as the samples are: white is 255 at 8 bits, but 1 at 1 bit.
    uint16_t KeyGrey = 0, KeyRed = 0, KeyGreen = 0, KeyBlue = 0;
    // 0 for none, 1 for Adam7, as in the IHDR field.
    uint8_t Interlace = 0;
};

// Samples per pixel. Grey and indexed pictures share the default of one, since an indexed pixel
// stores just its palette index.
inline int Channels(uint8_t colorType) {
    switch (colorType) {
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            return 2;
        case SPNG_COLOR_TYPE_TRUECOLOR:
            return 3;
        case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
            return 4;
        default:
            return 1;
    }
}

// The rows as the PNG stores them: packed below 8 bits, 16-bit samples in
// the host's order (the encoder's own format).
inline std::vector<uint8_t> PackRows(const PngRecipe& recipe) {
    const size_t samplesPerRow = recipe.Width * static_cast<size_t>(Channels(recipe.ColorType));
    // Each row starts on a fresh byte, so its bits are rounded up: 3 samples of 4 bits are 12
    // bits, (12 + 7) / 8 = 2 bytes.
    const size_t stride = (samplesPerRow * recipe.BitDepth + 7) / 8;
    std::vector<uint8_t> rows(stride * recipe.Height, 0);
    if (recipe.Samples.size() != samplesPerRow * recipe.Height) throw std::logic_error("samples do not fill the picture");
    for (size_t y = 0; y < recipe.Height; ++y) {
        uint8_t* row = rows.data() + y * stride;
        for (size_t i = 0; i < samplesPerRow; ++i) {
            uint16_t v = recipe.Samples[y * samplesPerRow + i];
            if (recipe.BitDepth == 16) {
                std::memcpy(row + 2 * i, &v, 2);
            } else if (recipe.BitDepth == 8) {
                row[i] = static_cast<uint8_t>(v);
            } else {
                size_t bit = i * recipe.BitDepth;
                // The leftmost sample takes the highest bits. At depth 2, sample 1 starts at bit 2
                // and is shifted by 8 - 2 - 2 = 4, into bits 5 and 4. The OR relies on rows
                // starting as zero and on samples that fit their depth; a larger value would spill
                // into its neighbour.
                row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | v << (8 - recipe.BitDepth - bit % 8));
            }
        }
    }
    return rows;
}

// Gives the finished file in memory. The first step to fail leaves its code in rc, the later
// encoder steps are then skipped, and the code is thrown as a runtime_error with libspng's text.
// The context is freed on every way out.
inline std::vector<uint8_t> EncodePng(const PngRecipe& recipe) {
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), &spng_ctx_free);
    // Makes the encoder keep its output in a buffer of its own, which spng_get_png_buffer hands
    // over at the end.
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{recipe.Width, recipe.Height, recipe.BitDepth, recipe.ColorType, 0, 0, recipe.Interlace};
    int rc = spng_set_ihdr(ctx.get(), &ihdr);
    if (rc == 0 && !recipe.Palette.empty()) {
        auto plte = std::make_unique<spng_plte>();
        plte->n_entries = static_cast<uint32_t>(recipe.Palette.size());
        for (size_t i = 0; i < recipe.Palette.size(); ++i)
            plte->entries[i] = spng_plte_entry{recipe.Palette[i][0], recipe.Palette[i][1], recipe.Palette[i][2], 255};
        rc = spng_set_plte(ctx.get(), plte.get());
    }
    // Comes after the palette because the alpha entries of an indexed picture refer to it. The key
    // fields and the alpha list are both filled in; the colour type decides which of them the
    // encoder writes.
    if (rc == 0 && (recipe.ColorKey || !recipe.PaletteAlpha.empty())) {
        auto trns = std::make_unique<spng_trns>();
        trns->gray = recipe.KeyGrey;
        trns->red = recipe.KeyRed;
        trns->green = recipe.KeyGreen;
        trns->blue = recipe.KeyBlue;
        trns->n_type3_entries = static_cast<uint32_t>(recipe.PaletteAlpha.size());
        for (size_t i = 0; i < recipe.PaletteAlpha.size(); ++i) trns->type3_alpha[i] = recipe.PaletteAlpha[i];
        rc = spng_set_trns(ctx.get(), trns.get());
    }
    std::vector<uint8_t> rows = PackRows(recipe);
    // SPNG_FMT_PNG says the rows already have the layout of the header's depth and colour type, so
    // nothing is converted. Finalizing adds the closing IEND chunk.
    if (rc == 0) rc = spng_encode_image(ctx.get(), rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (rc != 0) throw std::runtime_error(std::string("test PNG not encoded: ") + spng_strerror(rc));
    size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
    if (!buffer) throw std::runtime_error("test PNG has no buffer");
    const auto* begin = static_cast<const uint8_t*>(buffer);
    std::vector<uint8_t> png(begin, begin + length);
    // The buffer belongs to the caller once fetched, and it came from malloc, so free releases it
    // after the copy.
    std::free(buffer);
    return png;
}

// One chunk of a PNG file.
struct Chunk {
    std::string Type;
    std::vector<uint8_t> Data;
};

// The CRC that PNG puts behind each chunk, taken over type and data but not the length. It is
// worked out bit by bit without a table; type IEND with no data gives AE426082h.
inline uint32_t Crc32(const std::string& type, const std::vector<uint8_t>& data) {
    uint32_t crc = 0xFFFFFFFFu;
    auto feed = [&crc](uint8_t byte) {
        crc ^= byte;
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only when a one is shifted out.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    };
    for (char c : type) feed(static_cast<uint8_t>(c));
    for (uint8_t b : data) feed(b);
    return crc ^ 0xFFFFFFFFu;
}

// Takes a whole PNG file and trusts its length fields. The stored CRCs are neither checked nor
// kept, as JoinChunks works them out anew.
inline std::vector<Chunk> SplitChunks(const std::vector<uint8_t>& png) {
    std::vector<Chunk> chunks;
    // Starts behind the 8-byte signature. A chunk has 12 bytes around its data: length, type and
    // CRC of 4 each. IHDR with 13 data bytes at 8 thus puts the next chunk at 8 + 12 + 13 = 33.
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t length = static_cast<uint32_t>(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
        Chunk chunk;
        chunk.Type.assign(reinterpret_cast<const char*>(png.data() + at + 4), 4);
        chunk.Data.assign(png.begin() + static_cast<long>(at + 8), png.begin() + static_cast<long>(at + 8 + length));
        chunks.push_back(chunk);
        at += 12 + length;
    }
    return chunks;
}

// The chunks as a file, each with its correct CRC.
inline std::vector<uint8_t> JoinChunks(const std::vector<Chunk>& chunks) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Big-endian, as PNG stores its numbers: 13 becomes 00 00 00 0D.
    auto word = [&png](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(v >> shift));
    };
    for (const Chunk& chunk : chunks) {
        // The length follows the data as it is now, so a chunk that was cut or extended is still
        // framed correctly and the damage stays in its content.
        word(static_cast<uint32_t>(chunk.Data.size()));
        png.insert(png.end(), chunk.Type.begin(), chunk.Type.end());
        png.insert(png.end(), chunk.Data.begin(), chunk.Data.end());
        word(Crc32(chunk.Type, chunk.Data));
    }
    return png;
}

}  // namespace png_builder
