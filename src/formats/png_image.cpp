/*
 * Decodes PNG bytes into palette indices or RGBA through libspng, and encodes 16-colour indexed
 * pictures. Both reading entry points start with the same opening step, which walks the chunks and
 * their CRCs before the library sees the data, then reads the size and any palette. A full read
 * then applies the size limits and takes one of two paths: indexed pictures are unpacked and
 * checked against their palette, others are decoded straight to RGBA. The decoder context carries
 * the library's position from the opening step to the pixel decoding, so both must use the same
 * one. Failures come back as text in the result.
 */
#include "formats/png_image.h"

#include <spng.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace formats {

namespace {

constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A chunk other than the image data is at most this long, and all chunks
// kept together (text, profiles) at most this much: a hostile file can make
// the library allocate no more.
constexpr size_t ChunkSizeLimit = size_t{1} << 24;
constexpr size_t ChunkCacheLimit = size_t{1} << 24;

// Lets every early return release the context without a call of its own.
struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

// The casts come before the shifts because a byte would otherwise be promoted to signed int, where
// 89h shifted by 24 does not fit. Bytes 00 00 01 00 give 256.
uint32_t BigEndian32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
           static_cast<uint32_t>(at[2]) << 8 | at[3];
}

// The CRC-32 of PNG (and zlib, and Ethernet): polynomial EDB88320h.
uint32_t Crc32(const uint8_t* bytes, size_t count) {
    // Built on the first call and then shared; the language makes this initialisation happen once
    // even with several threads.
    static const auto Table = [] {
        std::array<uint32_t, 256> table{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // One step for each bit of the index, lowest first: a 1 shifted out mixes the
            // polynomial in.
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    // The register starts with all bits set and is inverted at the end, as the PNG checksum
    // requires; without both, good files would fail the comparison.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) crc = Table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Bytes that are not ASCII letters are written as hex, so a damaged type still gives a printable
// message: I, D, 00h, T becomes ID\x00T.
std::string ChunkName(const uint8_t* type) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>(type[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            name += c;
        } else {
            // Room for the four characters of "\x00" and the closing null.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", type[i]);
            name += hex;
        }
    }
    return name;
}

// Every chunk whole with its CRC right, up to IEND. The library takes a
// file that ends without IEND and does not look at the CRCs of the last
// data chunk or of IEND; this names the chunk and what is wrong with it.
std::string CheckChunks(std::span<const uint8_t> bytes) {
    // The signature must have been checked already: with fewer than 8 bytes the subtraction below
    // would wrap round.
    size_t at = sizeof PngSignature;
    for (;;) {
        // Cannot wrap, as at moves on only past a chunk shown to lie wholly within the bytes.
        const size_t left = bytes.size() - at;
        if (left == 0) return "no IEND chunk: the file ends at offset " + std::to_string(at) + " without one";
        if (left < 8)
            return "cut short at offset " + std::to_string(at) + ", inside the length and type of a chunk";
        const uint32_t length = BigEndian32(bytes.data() + at);
        const uint8_t* type = bytes.data() + at + 4;
        const std::string chunk = "chunk " + ChunkName(type) + " at offset " + std::to_string(at);
        if (length > 0x7FFFFFFFu) return chunk + ": its length " + std::to_string(length) + " is more than a chunk's";
        // The 8 bytes of length and type are known to be there, so left - 8 is not negative. The 4
        // is for the CRC, and this test must come before the reads of data and CRC below.
        if (left - 8 < size_t{length} + 4)
            return chunk + ": cut short (" + std::to_string(length) + " bytes of data and a CRC announced, " +
                   std::to_string(left - 8) + " there)";
        // type + 4 is where the data starts, so the stored CRC lies length bytes after that.
        const uint32_t stored = BigEndian32(type + 4 + length);
        // The CRC covers the type and the data but not the length field, hence length + 4 bytes
        // from type.
        const uint32_t computed = Crc32(type, size_t{length} + 4);
        if (stored != computed) {
            char words[64];
            std::snprintf(words, sizeof words, ": its CRC is wrong (%08X stored, %08X computed)", stored, computed);
            return chunk + words;
        }
        // 12 is the length, type and CRC fields together. An IHDR with 13 bytes of data at offset
        // 8 leads to offset 33.
        at += 12 + size_t{length};
        // An empty text means no damage. The walk ends here, so bytes after IEND are not looked
        // at.
        if (std::memcmp(type, "IEND", 4) == 0) return "";
    }
}

std::string LibraryError(const char* what, int code) { return std::string(what) + ": " + spng_strerror(code); }

const char* ColorTypeName(int colorType) {
    switch (colorType) {
        case SPNG_COLOR_TYPE_GRAYSCALE:
            return "grey";
        case SPNG_COLOR_TYPE_TRUECOLOR:
            return "RGB";
        case SPNG_COLOR_TYPE_INDEXED:
            return "indexed";
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            return "grey with alpha";
        case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
            return "RGBA";
        default:
            return "unknown";
    }
}

// Opens a decoder on the bytes and reads the header and, for an indexed
// picture, the palette with its transparency.
PngReadResult Open(std::span<const uint8_t> bytes, Context& ctx) {
    // ctx remains null when the signature or chunk checks fail. Once opened it belongs to the
    // caller, who can go on to decode pixels with it.
    PngReadResult result;
    if (!LooksLikePng(bytes)) {
        result.Error = "not a PNG picture";
        return result;
    }
    if (std::string damage = CheckChunks(bytes); !damage.empty()) {
        result.Error = "a damaged PNG picture: " + damage;
        return result;
    }
    ctx.reset(spng_ctx_new(0));
    if (!ctx) {
        result.Error = "out of memory opening the PNG decoder";
        return result;
    }
    spng_set_chunk_limits(ctx.get(), ChunkSizeLimit, ChunkCacheLimit);
    // Checked above already; the library refuses a wrong CRC too, in
    // ancillary chunks as well as critical ones.
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    // The decoder keeps a pointer to the bytes and makes no copy, so they must stay in place for
    // as long as ctx is used.
    spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());

    spng_ihdr ihdr{};
    if (int rc = spng_get_ihdr(ctx.get(), &ihdr); rc != 0) {
        result.Error = LibraryError("not a readable PNG picture", rc);
        return result;
    }
    PngImage& image = result.Image;
    image.Width = static_cast<int>(ihdr.width);
    image.Height = static_cast<int>(ihdr.height);
    image.BitDepth = ihdr.bit_depth;
    image.ColorType = ihdr.color_type;
    image.Indexed = ihdr.color_type == SPNG_COLOR_TYPE_INDEXED;
    // Other kinds are finished here; their tRNS is applied when the pixels are decoded.
    if (!image.Indexed) return result;

    // Zeroed: the palette structure is larger than the stack likes to see
    // twice, and a partial read must not leave garbage.
    auto plte = std::make_unique<spng_plte>();
    if (int rc = spng_get_plte(ctx.get(), plte.get()); rc != 0) {
        result.Error = rc == SPNG_ECHUNKAVAIL ? "an indexed PNG without a palette (PLTE chunk)"
                                              : LibraryError("a damaged PNG palette", rc);
        return result;
    }
    image.Palette.resize(plte->n_entries);
    // Every entry starts opaque, because tRNS may list fewer entries than the palette. With 16
    // colours and one tRNS value, entry 0 takes that value and 1 to 15 keep 255.
    image.Alpha.assign(plte->n_entries, 255);
    for (uint32_t i = 0; i < plte->n_entries; ++i)
        image.Palette[i] = Rgb{plte->entries[i].red, plte->entries[i].green, plte->entries[i].blue};
    auto trns = std::make_unique<spng_trns>();
    // A missing tRNS chunk is normal and leaves the entries opaque; any other failure refuses the
    // picture.
    int rc = spng_get_trns(ctx.get(), trns.get());
    if (rc == 0) {
        for (uint32_t i = 0; i < trns->n_type3_entries && i < plte->n_entries; ++i)
            image.Alpha[i] = trns->type3_alpha[i];
    } else if (rc != SPNG_ECHUNKAVAIL) {
        result.Error = LibraryError("a damaged PNG transparency chunk (tRNS)", rc);
    }
    return result;
}

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

bool LooksLikePng(std::span<const uint8_t> bytes) {
    // The length is tested first so that the comparison never reads past a short input.
    return bytes.size() >= sizeof PngSignature && std::memcmp(bytes.data(), PngSignature, sizeof PngSignature) == 0;
}

PngReadResult ReadPngHeader(std::span<const uint8_t> bytes) {
    Context ctx;
    // The context is freed on return, which is fine because the result holds its own copies of the
    // size and palette. No size limit applies on this path.
    return Open(bytes, ctx);
}

PngReadResult ReadPng(std::span<const uint8_t> bytes, PngLimits limits) {
    Context ctx;
    PngReadResult result = Open(bytes, ctx);
    if (!result.Ok()) return result;
    PngImage& image = result.Image;
    // Comes before the size products and the pixel buffers, so a huge announced size costs no
    // memory for pixels. Image keeps the size for the caller's message.
    if (image.Width > limits.MaxWidth || image.Height > limits.MaxHeight) {
        result.TooLarge = true;
        result.Error = "the picture is " + SizeText(image.Width, image.Height) + " pixels, larger than " +
                       SizeText(limits.MaxWidth, limits.MaxHeight);
        return result;
    }
    const auto width = static_cast<size_t>(image.Width);
    const auto height = static_cast<size_t>(image.Height);

    if (image.Indexed) {
        // Indices arrive packed at the stored depth, each row starting on a
        // byte, leftmost pixel in the high bits.
        size_t length = 0;
        if (int rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_PNG, &length); rc != 0) {
            result.Error = LibraryError("a damaged PNG picture", rc);
            return result;
        }
        const size_t depth = static_cast<size_t>(image.BitDepth);
        // Rows are padded to whole bytes: 5 pixels at 4 bits are 20 bits, so 3 bytes.
        const size_t stride = (width * depth + 7) / 8;
        // Keeps the unpacking below inside the buffer, whether it holds one row or the whole
        // picture.
        if (length < stride * height) {
            result.Error = "a damaged PNG picture: the decoder gave fewer bytes than the picture needs";
            return result;
        }
        // A row at a time into one row's buffer, where the rows come in
        // order (not interlaced): the packed picture is never all in memory.
        spng_ihdr ihdr{};
        spng_get_ihdr(ctx.get(), &ihdr);
        const bool byRow = ihdr.interlace_method == 0;
        // An interlaced picture is complete only after its last pass, so it needs room for all
        // rows; otherwise one row is enough.
        std::vector<uint8_t> packed(byRow ? length / height : length);
        // In progressive mode this call takes no buffer and merely starts the decoding; the pixels
        // come from spng_decode_row below.
        if (int rc = spng_decode_image(ctx.get(), byRow ? nullptr : packed.data(), byRow ? 0 : packed.size(),
                                       SPNG_FMT_PNG, byRow ? SPNG_DECODE_PROGRESSIVE : 0);
            rc != 0) {
            result.Error = LibraryError("a damaged PNG picture", rc);
            return result;
        }
        const unsigned mask = (1u << depth) - 1;
        image.Indices.resize(width * height);
        for (size_t y = 0; y < height; ++y) {
            if (byRow) {
                int rc = spng_decode_row(ctx.get(), packed.data(), packed.size());
                // The library reports the end of the image together with the last row, so SPNG_EOI
                // is a success there and an error on any earlier row.
                if (rc != 0 && !(rc == SPNG_EOI && y + 1 == height)) {
                    result.Error = LibraryError("a damaged PNG picture", rc);
                    image.Indices.clear();
                    return result;
                }
            }
            const uint8_t* row = packed.data() + (byRow ? 0 : y * stride);
            uint8_t* out = image.Indices.data() + y * width;
            // A whole byte at a time where the depth allows: 8 bits as they
            // are, 4 bits two pixels a byte.
            size_t x = 0;
            if (depth == 8) {
                std::memcpy(out, row, width);
                x = width;
            } else if (depth == 4) {
                // Stops before an odd last pixel, which the general loop then takes: at width 5
                // this handles pixels 0 to 3 and leaves pixel 4.
                for (; x + 2 <= width; x += 2) {
                    out[x] = static_cast<uint8_t>(row[x / 2] >> 4);
                    out[x + 1] = static_cast<uint8_t>(row[x / 2] & 0x0F);
                }
            }
            for (; x < width; ++x) {
                // At depth 2, pixel 5 starts at bit 10, which is byte 1 with a shift of 8 - 2 - 2
                // = 4.
                size_t bit = x * depth;
                unsigned shift = static_cast<unsigned>(8 - depth - bit % 8);
                out[x] = static_cast<uint8_t>((row[bit / 8] >> shift) & mask);
            }
            // Then the row's highest entry against the palette; the first
            // pixel past it is named.
            const uint8_t highest = width == 0 ? 0 : *std::max_element(out, out + width);
            // An empty palette fails on the first row, as even index 0 is not below 0. The slower
            // search for the position runs just for a bad row.
            if (highest < image.Palette.size()) continue;
            const size_t first = static_cast<size_t>(
                std::find_if(out, out + width, [&](uint8_t index) { return index >= image.Palette.size(); }) - out);
            result.Error = "a damaged PNG picture: pixel (" + std::to_string(first) + "," + std::to_string(y) +
                           ") uses palette entry " + std::to_string(out[first]) + " of a palette of " +
                           std::to_string(image.Palette.size());
            // Emptied so that a result with an error carries no half-checked pixels.
            image.Indices.clear();
            return result;
        }
        return result;
    }

    size_t length = 0;
    // RGBA takes exactly 4 bytes a pixel. Any other size is refused here, since callers index Rgba
    // by width and height.
    if (int rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &length); rc != 0 || length != width * height * 4) {
        result.Error = rc != 0 ? LibraryError("a damaged PNG picture", rc)
                               : std::string("a PNG picture of a kind this program cannot decode (") +
                                     ColorTypeName(image.ColorType) + ", " + std::to_string(image.BitDepth) + " bits)";
        return result;
    }
    image.Rgba.resize(length);
    // Decodes straight into the result in one call. If that fails, the partly filled buffer is
    // emptied and Error is set.
    if (int rc = spng_decode_image(ctx.get(), image.Rgba.data(), image.Rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
        rc != 0) {
        result.Error = LibraryError("a damaged PNG picture", rc);
        image.Rgba.clear();
    }
    return result;
}

Result<std::vector<uint8_t>> WritePngIndexed(int width, int height, std::span<const uint8_t> indices,
                                             const Palette16& palette, int bitDepth) {
    using R = Result<std::vector<uint8_t>>;
    // The arguments and all pixels are checked before the encoder is created, so a refusal for bad
    // input never involves the library.
    if (bitDepth != 4 && bitDepth != 8) return R::Failure("an indexed PNG is written with 4 or 8 bits a pixel");
    if (width < 1 || height < 1) return R::Failure("a picture of " + SizeText(width, height) + " pixels has no pixels");
    const auto w = static_cast<size_t>(width);
    const auto h = static_cast<size_t>(height);
    // The packing loop relies on this exact size for its indexing.
    if (indices.size() != w * h) return R::Failure("the pixels do not fill a picture of " + SizeText(width, height));

    // Two pixels share a byte at 4 bits, rounded up: width 5 takes 3 bytes.
    const size_t stride = bitDepth == 8 ? w : (w + 1) / 2;
    // Must start at zero, as 4-bit pixels are ORed in. With an odd width the last low half stays
    // 0.
    std::vector<uint8_t> packed(stride * h, 0);
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
            uint8_t index = indices[y * w + x];
            // Keeps indices within the 16 palette entries written below and within the half byte
            // each gets at depth 4.
            if (index > 15)
                return R::Failure("pixel (" + std::to_string(x) + "," + std::to_string(y) + ") has colour number " +
                                  std::to_string(index) + "; a sheet has colours 0-15");
            // At 4 bits the even pixel goes in the high half: colours 3 and 10 are packed as 3Ah.
            if (bitDepth == 8)
                packed[y * stride + x] = index;
            else
                packed[y * stride + x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
    }

    Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) return R::Failure("out of memory opening the PNG encoder");
    // Makes the library gather the file in memory; spng_get_png_buffer below depends on it.
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(width);
    ihdr.height = static_cast<uint32_t>(height);
    ihdr.bit_depth = static_cast<uint8_t>(bitDepth);
    ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
    auto plte = std::make_unique<spng_plte>();
    plte->n_entries = 16;
    // PLTE stores red, green and blue alone, so the 255 does not reach the file.
    for (size_t i = 0; i < 16; ++i) plte->entries[i] = spng_plte_entry{palette[i].R, palette[i].G, palette[i].B, 255};
    // A step runs only if those before it succeeded, so rc holds the first error when it is
    // reported.
    int rc = spng_set_ihdr(ctx.get(), &ihdr);
    if (rc == 0) rc = spng_set_plte(ctx.get(), plte.get());
    // Finalizing writes the closing IEND chunk, without which CheckChunks would refuse the file.
    if (rc == 0) rc = spng_encode_image(ctx.get(), packed.data(), packed.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (rc != 0) return R::Failure(LibraryError("cannot encode the PNG picture", rc));
    size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
    if (!buffer) return R::Failure(LibraryError("cannot encode the PNG picture", error));
    // The buffer is the caller's, allocated with the library's allocator,
    // which is malloc here.
    std::unique_ptr<void, decltype(&std::free)> owned(buffer, &std::free);
    const auto* begin = static_cast<const uint8_t*>(buffer);
    // The vector is a copy of the encoded bytes; the library's buffer is released on leaving, even
    // if the copy runs out of memory.
    return R::Success(std::vector<uint8_t>(begin, begin + length));
}

}  // namespace formats
