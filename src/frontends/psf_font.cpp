/*
 * Loads an 8x16 PSF console font, plain or gzipped, and rearranges its glyphs into code page 437
 * order. A file is read whole, unpacked if it starts as gzip, then parsed: the header gives the
 * layout, and the Unicode table says which glyph draws each character. Problems travel back as
 * text, with an empty string for success. The font is written only after the last check that can
 * fail, so a failed load leaves the caller's font unchanged.
 */
#include "psf_font.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "frontends/cp437.h"

namespace {

// Applied twice, to the file as read and to its unpacked form, so a small gzip file cannot grow
// without bound.
constexpr size_t FontSizeLimit = size_t{4} << 20;  // far above any console font

// Lowest byte first: 10 01 00 00 reads as 110h. The caller makes sure that four bytes exist at the
// offset.
uint32_t Read32(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The first glyph each Unicode character is listed for; sequences of
// combining characters (after FFFEh in version 1, FEh in version 2) are
// passed over.
using UnicodeTable = std::map<char32_t, uint32_t>;

// Entries are 16 bits, low byte first, and FFFFh closes one glyph's list and moves to the next.
// The glyph bound keeps surplus lists from naming glyphs the file does not have.
void ReadTableV1(std::span<const uint8_t> table, uint32_t glyphs, UnicodeTable& map) {
    uint32_t glyph = 0;
    bool sequence = false;
    for (size_t i = 0; i + 1 < table.size() && glyph < glyphs; i += 2) {
        uint16_t value = static_cast<uint16_t>(table[i] | table[i + 1] << 8);
        if (value == 0xFFFF) {
            ++glyph;
            sequence = false;
        } else if (value == 0xFFFE) {
            sequence = true;
        } else if (!sequence) {
            // emplace keeps an existing entry, so the first glyph listed for a character wins.
            map.emplace(value, glyph);
        }
    }
}

// One UTF-8 character at table[i]; 0 and no advance past a malformed one.
char32_t DecodeUtf8(std::span<const uint8_t> table, size_t& i) {
    uint8_t lead = table[i];
    int length = lead < 0x80             ? 1
                 : (lead & 0xE0) == 0xC0 ? 2
                 : (lead & 0xF0) == 0xE0 ? 3
                 : (lead & 0xF8) == 0xF0 ? 4
                                         : 0;
    if (length == 0 || i + static_cast<size_t>(length) > table.size()) {
        ++i;
        return 0;
    }
    // The shift leaves the lead byte's payload bits: 1Fh for two bytes, 0Fh for three, 07h for
    // four. E2 94 80 starts as 2, becomes 94h, then 2500h.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        uint8_t next = table[i + static_cast<size_t>(k)];
        if ((next & 0xC0) != 0x80) {
            // Only one byte is skipped, so a separator that cuts a character short is still seen
            // by ReadTableV2 and the glyph count stays in step.
            ++i;
            return 0;
        }
        value = value << 6 | (next & 0x3F);
    }
    i += static_cast<size_t>(length);
    return value;
}

void ReadTableV2(std::span<const uint8_t> table, uint32_t glyphs, UnicodeTable& map) {
    uint32_t glyph = 0;
    bool sequence = false;
    size_t i = 0;
    while (i < table.size() && glyph < glyphs) {
        // FFh and FEh cannot occur in UTF-8, so they can be tested before decoding: FFh ends a
        // glyph's list, FEh starts its sequences.
        if (table[i] == 0xFF) {
            ++glyph;
            sequence = false;
            ++i;
        } else if (table[i] == 0xFE) {
            sequence = true;
            ++i;
        } else {
            char32_t value = DecodeUtf8(table, i);
            if (!sequence && value != 0) map.emplace(value, glyph);
        }
    }
}

// The glyph number must be below the font's glyph count, as nothing is checked here; the table
// readers store only such numbers.
void CopyGlyph(std::span<const uint8_t> glyphData, uint32_t glyph, uint8_t out[GlyphHeight]) {
    std::memcpy(out, glyphData.data() + static_cast<size_t>(glyph) * GlyphHeight, GlyphHeight);
}

}  // namespace

std::string ParsePsfFont(std::span<const uint8_t> bytes, PcFont& font) {
    uint32_t glyphs = 0, headerSize = 0, width = 8, height = 0, glyphSize = 0;
    bool hasTable = false, version2 = false;
    // Version 1 has a four-byte header and no width field, so width keeps its preset 8, and a
    // glyph takes one byte per row.
    if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
        uint8_t mode = bytes[2];
        glyphs = (mode & 1) ? 512 : 256;
        hasTable = (mode & 6) != 0;
        height = glyphSize = bytes[3];
        headerSize = 4;
    } else if (bytes.size() >= 32 && Read32(bytes, 0) == 0x864AB572) {
        version2 = true;
        headerSize = Read32(bytes, 8);
        hasTable = (Read32(bytes, 12) & 1) != 0;
        glyphs = Read32(bytes, 16);
        glyphSize = Read32(bytes, 20);
        height = Read32(bytes, 24);
        width = Read32(bytes, 28);
        // The upper bound also keeps the subtraction in the length check below from wrapping
        // round.
        if (headerSize < 32 || headerSize > bytes.size()) return "the PSF header is damaged";
    } else {
        return "not a PSF console font";
    }
    if (width != GlyphWidth || height != GlyphHeight || glyphSize != GlyphHeight)
        return "the font's glyphs are " + std::to_string(width) + "x" + std::to_string(height) + ", not 8x16";
    // Multiplied in 64 bits, since the count comes from the file and could overflow 32. 256 glyphs
    // of 16 bytes need 4096 bytes after the header.
    if (glyphs == 0 || static_cast<uint64_t>(glyphs) * glyphSize > bytes.size() - headerSize)
        return "the font file is shorter than its glyphs";
    std::span<const uint8_t> glyphData = bytes.subspan(headerSize, static_cast<size_t>(glyphs) * glyphSize);
    std::span<const uint8_t> table = bytes.subspan(headerSize + glyphData.size());

    UnicodeTable map;
    if (hasTable) {
        if (version2)
            ReadTableV2(table, glyphs, map);
        else
            ReadTableV1(table, glyphs, map);
    } else {
        // Without a table the glyph order itself is taken as code page 437, so the first 256 are
        // copied straight across and any further ones are ignored.
        if (glyphs < 256) return "the font has fewer than 256 glyphs and no Unicode table";
        for (int code = 0; code < 256; ++code) CopyGlyph(glyphData, static_cast<uint32_t>(code), font.Glyphs[code]);
        font.MissingCodes = 0;
        return "";
    }

    auto find = [&](char32_t character, uint32_t& glyph) {
        auto found = map.find(character);
        if (found == map.end()) return false;
        glyph = found->second;
        return true;
    };
    uint32_t question = 0;
    bool haveQuestion = find(U'?', question);
    font.MissingCodes = 0;
    for (int code = 0; code < 256; ++code) {
        uint32_t glyph = 0;
        bool found = find(Cp437Glyph(static_cast<uint8_t>(code)), glyph);
        // Code FFh is a no-break space, which fonts often leave out.
        if (!found && code == 0xFF) found = find(U' ', glyph);
        if (found) {
            CopyGlyph(glyphData, glyph, font.Glyphs[code]);
            continue;
        }
        // Counted even when the question mark fills in, so the caller can tell a complete font
        // from a patched one.
        ++font.MissingCodes;
        if (haveQuestion)
            CopyGlyph(glyphData, question, font.Glyphs[code]);
        else
            std::memset(font.Glyphs[code], 0, GlyphHeight);
    }
    return "";
}

// Unpacks chunk by chunk until the input ends at the close of a gzip member. On a problem out
// comes back empty, never half filled.
std::string InflateGzip(std::span<const uint8_t> bytes, std::vector<uint8_t>& out, size_t limit) {
    out.clear();
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return "cannot start zlib";
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    uint8_t chunk[16384];
    std::string problem;
    for (;;) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        int result = inflate(&stream, Z_NO_FLUSH);
        size_t produced = sizeof chunk - stream.avail_out;
        // Checked before the chunk is appended, so out never holds more than the limit.
        if (out.size() + produced > limit) {
            problem = "the font unpacks to more than " + std::to_string(limit) + " bytes";
            break;
        }
        out.insert(out.end(), chunk, chunk + produced);
        if (result == Z_STREAM_END) {
            if (stream.avail_in == 0) break;
            inflateReset(&stream);  // another gzip member follows
            continue;
        }
        // No progress is possible and no input is left, yet the stream has not ended: the data was
        // cut off. Empty input ends here too.
        if (result == Z_BUF_ERROR && stream.avail_in == 0) {
            problem = "the gzip data ends too early";
            break;
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            problem = "the gzip data is damaged";
            break;
        }
    }
    inflateEnd(&stream);
    if (!problem.empty()) out.clear();
    return problem;
}

std::string LoadPcFont(const std::string& path, PcFont& font) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::string("cannot open it: ") + std::strerror(errno);
    std::vector<uint8_t> bytes;
    uint8_t buffer[16384];
    size_t n;
    // Reading stops once the limit is passed, at most one buffer beyond it, which is enough for
    // the size check below to refuse the file.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() <= FontSizeLimit)
        bytes.insert(bytes.end(), buffer, buffer + n);
    // The error state has to be read before fclose, which ends the stream's life.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return "cannot read it";
    if (bytes.size() > FontSizeLimit) return "it is too large for a console font";
    if (bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B) {
        std::vector<uint8_t> inflated;
        std::string problem = InflateGzip(bytes, inflated, FontSizeLimit);
        if (!problem.empty()) return problem;
        bytes = std::move(inflated);
    }
    return ParsePsfFont(bytes, font);
}

std::string LoadDefaultPcFont(PcFont& font, std::string& path) {
    const char* chosen = std::getenv("MAKE_TVR_FONT");
    // A font named by the user is final: if it fails, the problem is reported and the standard
    // places are not tried.
    if (chosen != nullptr && *chosen != '\0') {
        path = chosen;
        std::string problem = LoadPcFont(path, font);
        return problem.empty() ? "" : "the font " + path + " (MAKE_TVR_FONT): " + problem;
    }
    // Fonts with every glyph of code page 437 first (console-data's), then
    // console-setup's, which lack a few of the symbols.
    static const char* const candidates[] = {
        "/usr/share/consolefonts/default8x16.psf.gz",      "/usr/share/consolefonts/default8x16.psfu.gz",
        "/usr/share/kbd/consolefonts/default8x16.psfu.gz", "/usr/share/kbd/consolefonts/default8x16.psf.gz",
        "/usr/share/consolefonts/Uni2-VGA16.psf.gz",       "/usr/share/consolefonts/Lat15-VGA16.psf.gz",
    };
    // Why a candidate failed is dropped, as a missing file is normal here. The first that loads
    // wins, and path is set only then.
    for (const char* candidate : candidates) {
        if (LoadPcFont(candidate, font).empty()) {
            path = candidate;
            return "";
        }
    }
    return "no 8x16 console font found (install Debian's console-data, or set MAKE_TVR_FONT to a PSF font)";
}
