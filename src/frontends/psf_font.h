// The code page 437 font of the window and the browser's canvas: 256 glyphs
// of 8x16 pixels taken from a Linux console font (PSF version 1 or 2, gzip'd
// or not), each code found through the font's Unicode table.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr int GlyphWidth = 8;
inline constexpr int GlyphHeight = 16;

struct PcFont {
    // Row by row from the top, the leftmost pixel in bit 7.
    uint8_t Glyphs[256][GlyphHeight];
    // Codes the font has no glyph for (drawn as the font's '?').
    int MissingCodes;
};

// Parses a PSF font held in memory. Gives "" or why the bytes are not an
// 8x16 PSF font. A font without a Unicode table is taken to be in code page
// 437 order.
std::string ParsePsfFont(std::span<const uint8_t> bytes, PcFont& font);

// Inflates a gzip stream (members one after another); refuses more than
// limit bytes of output. Gives "" or the reason.
std::string InflateGzip(std::span<const uint8_t> bytes, std::vector<uint8_t>& out, size_t limit);

// Reads and parses a font file, gzip'd or not. Gives "" or the reason.
std::string LoadPcFont(const std::string& path, PcFont& font);

// The first usable font: $MAKE_TVR_FONT if set, else the console fonts
// Debian ships. Gives "" or why none could be had; path names the font used.
std::string LoadDefaultPcFont(PcFont& font, std::string& path);
