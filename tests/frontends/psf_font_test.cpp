// The console font reader: PSF version 1 and 2, their Unicode tables, gzip,
// and damaged files.
#include "frontends/psf_font.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frontends/cp437.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A bitmap that differs for every glyph index.
Bytes GlyphBitmap(uint32_t glyph) {
    // Bytes wrap modulo 256. As 7 is odd, glyphs within one block of 256 get different rows; the
    // term with 101 parts glyph g from g + 256, which glyph * 7 alone would leave equal. Row 0 is
    // 1 for glyph 0 and 102 for glyph 256.
    Bytes rows(16);
    for (int r = 0; r < 16; ++r) rows[r] = static_cast<uint8_t>(glyph * 7 + r * 29 + (glyph >> 8) * 101 + 1);
    return rows;
}

constexpr uint32_t Glyphs = 512;
// Code c of code page 437 sits at glyph 511 - c, except the codes below,
// which the font lacks; glyph 1 carries only a sequence (B + combining
// acute), which must not count as B.
const int MissingInFont[] = {0x01, 0x9E, 0xF4};
// Codes 0 to 255 land on glyphs 511 down to 256: 'A' (65) is glyph 446, so a reader that took the
// code for the glyph index would show it wrong.
uint32_t GlyphOf(int code) { return Glyphs - 1 - static_cast<uint32_t>(code); }
bool Missing(int code) {
    for (int m : MissingInFont)
        if (m == code) return true;
    return false;
}

// The characters each glyph is listed for.
std::vector<std::vector<char32_t>> TableEntries() {
    // Code 0 is listed as a space too, so the space stands at glyph 479 (code 32) and again at 511
    // (code 0). ExpectMapped wants 479 for both codes, which holds the reader to the first glyph
    // that lists a character.
    std::vector<std::vector<char32_t>> entries(Glyphs);
    for (int code = 0; code < 256; ++code)
        if (!Missing(code)) entries[GlyphOf(code)].push_back(Cp437Glyph(static_cast<uint8_t>(code)));
    return entries;
}

Bytes GlyphData() {
    Bytes data;
    for (uint32_t g = 0; g < Glyphs; ++g) {
        Bytes rows = GlyphBitmap(g);
        data.insert(data.end(), rows.begin(), rows.end());
    }
    return data;
}

void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// Low byte first, as the format stores its numbers: 0x864AB572 goes out as 72 B5 4A 86.
void Put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// One to three bytes, enough for characters up to U+FFFF. The shift binds tighter than the OR, so
// U+0301 gives 0xC0 | 12 and 0x80 | 1, the bytes CC 81.
void PutUtf8(Bytes& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<uint8_t>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<uint8_t>(0xC0 | c >> 6));
        out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<uint8_t>(0xE0 | c >> 12));
        out.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    }
}

Bytes Psf1() {
    Bytes out = {0x36, 0x04, 0x03, 16};  // 512 glyphs, with a table
    Bytes data = GlyphData();
    out.insert(out.end(), data.begin(), data.end());
    auto entries = TableEntries();
    for (uint32_t g = 0; g < Glyphs; ++g) {
        for (char32_t c : entries[g]) Put16(out, static_cast<uint32_t>(c));
        // 0xFFFE opens the sequence. B itself is listed later, at glyph 445, so a reader that took
        // this B for a single character would show glyph 1 for code 66.
        if (g == 1) {
            Put16(out, 0xFFFE);
            Put16(out, 'B');
            Put16(out, 0x0301);
        }
        // The table holds no glyph numbers: the reader counts these end marks, so a glyph without
        // characters needs one too.
        Put16(out, 0xFFFF);
    }
    return out;
}

// Version 2 with a header longer than its 32 bytes.
Bytes Psf2(uint32_t headerSize = 40) {
    Bytes out;
    Put32(out, 0x864AB572);
    Put32(out, 0);
    Put32(out, headerSize);
    Put32(out, 1);  // has a Unicode table
    Put32(out, Glyphs);
    Put32(out, 16);
    Put32(out, 16);
    Put32(out, 8);
    // The bytes from 32 up to the header size are filler. A reader that assumed 32 would take its
    // bitmaps 8 bytes too early; a size under 32 would cut off fields written above.
    out.resize(headerSize, 0xEE);
    Bytes data = GlyphData();
    out.insert(out.end(), data.begin(), data.end());
    auto entries = TableEntries();
    for (uint32_t g = 0; g < Glyphs; ++g) {
        for (char32_t c : entries[g]) PutUtf8(out, c);
        if (g == 1) {
            out.push_back(0xFE);
            PutUtf8(out, 'B');
            PutUtf8(out, 0x0301);
        }
        out.push_back(0xFF);
    }
    return out;
}

Bytes Gzip(const Bytes& bytes) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer. The checks here are
    // EXPECT because ASSERT returns without a value, which a function returning Bytes can't do.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&stream, bytes.size()) + 64);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

void ExpectMapped(const PcFont& font) {
    Bytes question = GlyphBitmap(GlyphOf('?'));
    for (int code = 0; code < 256; ++code) {
        // Code 0 shows a blank: the font's space.
        Bytes expected = Missing(code) ? question : GlyphBitmap(GlyphOf(code == 0 ? ' ' : code));
        ASSERT_EQ(Bytes(font.Glyphs[code], font.Glyphs[code] + 16), expected) << "code " << code;
    }
    EXPECT_EQ(font.MissingCodes, 3);
}

struct TempFile {
    std::string Path;
    explicit TempFile(const Bytes& bytes) {
        // mkstemp writes the chosen name over the X's, so the pattern is a writable array and Path
        // is taken from it after the call.
        char pattern[] = "/tmp/make_tvr_font_XXXXXX";
        int fd = mkstemp(pattern);
        Path = pattern;
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }
    ~TempFile() { unlink(Path.c_str()); }
};

}  // namespace

TEST(PsfFont, BothVersionsMapEveryCodeThroughTheUnicodeTable) {
    for (const auto& [name, bytes] : {std::pair{"PSF1", Psf1()}, std::pair{"PSF2", Psf2()}}) {
        SCOPED_TRACE(name);
        PcFont font{};
        ASSERT_EQ(ParsePsfFont(bytes, font), "");
        ExpectMapped(font);
    }
}

TEST(PsfFont, FontWithoutTableIsInCodePageOrder) {
    // Mode 0 means 256 glyphs and no table, so code 0 shows glyph 0 here instead of the space.
    Bytes bytes = {0x36, 0x04, 0x00, 16};
    for (uint32_t g = 0; g < 256; ++g) {
        Bytes rows = GlyphBitmap(g);
        bytes.insert(bytes.end(), rows.begin(), rows.end());
    }
    PcFont font{};
    ASSERT_EQ(ParsePsfFont(bytes, font), "");
    for (int code = 0; code < 256; ++code)
        ASSERT_EQ(Bytes(font.Glyphs[code], font.Glyphs[code] + 16), GlyphBitmap(static_cast<uint32_t>(code)));
    EXPECT_EQ(font.MissingCodes, 0);
}

TEST(PsfFont, GzipFilesAreInflated) {
    Bytes packed = Gzip(Psf2());
    TempFile file(packed);
    PcFont font{};
    ASSERT_EQ(LoadPcFont(file.Path, font), "");
    ExpectMapped(font);

    TempFile cut(Bytes(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2)));
    EXPECT_EQ(LoadPcFont(cut.Path, font), "the gzip data ends too early");
    Bytes out;
    // The font unpacks to more than 8232 bytes, so a limit of 1000 must stop it, and the refusal
    // has to leave no partial output.
    EXPECT_NE(InflateGzip(packed, out, 1000), "");
    EXPECT_TRUE(out.empty());
    EXPECT_NE(LoadPcFont("/nonexistent/font.psf", font), "");
}

TEST(PsfFont, DamagedFontsAreRefusedWithAReason) {
    Bytes psf2 = Psf2();
    // Overwrites one 32-bit header field of a good version 2 font: 8 is the header size, 16 the
    // glyph count, 20 the bytes a glyph, 28 the width.
    auto with = [&](size_t at, uint32_t value) {
        Bytes b = psf2;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return b;
    };
    Bytes psf1 = Psf1();
    Bytes psf1Cut(psf1.begin(), psf1.begin() + 1000);
    Bytes psf1_14 = {0x36, 0x04, 0x00, 14};
    psf1_14.resize(4 + 256 * 14);
    // 0xFFFFFFFF glyphs of 16 bytes after a header of 40 would come to 24 in 32-bit arithmetic and
    // seem to fit.
    const struct {
        const char* What;
        Bytes Font;
        std::string Reason;
    } cases[] = {
        {"empty", {}, "not a PSF console font"},
        {"a PNG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, "not a PSF console font"},
        {"8x14 glyphs", psf1_14, "the font's glyphs are 8x14, not 8x16"},
        {"9 pixels wide", with(28, 9), "the font's glyphs are 9x16, not 8x16"},
        {"header past the end", with(8, 1u << 30), "the PSF header is damaged"},
        {"header too short", with(8, 16), "the PSF header is damaged"},
        {"glyph count that overflows", with(16, 0xFFFFFFFF), "the font file is shorter than its glyphs"},
        {"no glyphs", with(16, 0), "the font file is shorter than its glyphs"},
        {"glyph size not the height", with(20, 32), "the font's glyphs are 8x16, not 8x16"},
        {"PSF1 cut in its glyphs", psf1Cut, "the font file is shorter than its glyphs"},
    };
    for (const auto& c : cases) {
        PcFont font{};
        EXPECT_EQ(ParsePsfFont(c.Font, font), c.Reason) << c.What;
    }
}

TEST(PsfFont, EveryCutOfAFontParsesOrIsRefused) {
    Bytes psf2 = Psf2();
    for (size_t length = 0; length <= psf2.size(); length += 7) {
        PcFont font{};
        std::string problem = ParsePsfFont(std::span(psf2.data(), length), font);
        // Below 8232 bytes the header or the glyphs are incomplete, which must be refused. From
        // there on the cut falls in the Unicode table, where either answer will do as long as the
        // parser returns.
        if (length < 40 + 512 * 16) {
            EXPECT_NE(problem, "") << length;
        }
    }
}

TEST(PsfFont, DebiansConsoleFontHasEveryCodePageGlyph) {
    const char* path = "/usr/share/consolefonts/default8x16.psf.gz";
    if (access(path, R_OK) != 0) GTEST_SKIP() << path << " is not installed (Debian: console-data)";
    PcFont font{};
    ASSERT_EQ(LoadPcFont(path, font), "");
    EXPECT_EQ(font.MissingCodes, 0);
    for (int line = 0; line < 16; ++line) {
        EXPECT_EQ(font.Glyphs[0xDB][line], 0xFF) << "full block, line " << line;
        EXPECT_EQ(font.Glyphs[' '][line], 0x00) << "blank, line " << line;
    }
    EXPECT_NE(std::memcmp(font.Glyphs['A'], font.Glyphs['B'], 16), 0);
}
