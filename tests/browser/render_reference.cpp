// The window's drawing of a text screen, for the browser tests to compare
// the canvas with: reads what the browser front end says it drew (the 4000
// bytes of the page, then the cursor and the blink phase as seven 32-bit
// words, BrowserDrawnScreen) and writes the 640x400 screen as RGBA bytes,
// drawn by the code the window draws with.
//   render_reference RECORD OUT
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontends/psf_font.h"
#include "frontends/screen_pixels.h"
#include "pc/machine/text_memory.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_reference RECORD OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (record.size() != TextMemorySize + 7 * 4) {
        std::fprintf(stderr, "render_reference: %s: %zu bytes, not a drawn screen\n", argv[1], record.size());
        return 1;
    }
    int32_t words[7];
    std::memcpy(words, record.data() + TextMemorySize, sizeof words);
    if (words[6] != 0) {
        std::fprintf(stderr, "render_reference: the record is of the graphics screen\n");
        return 1;
    }
    PcFont font{};
    std::string path;
    std::string problem = LoadDefaultPcFont(font, path);
    if (!problem.empty()) {
        std::fprintf(stderr, "render_reference: %s\n", problem.c_str());
        return 1;
    }
    CursorLook cursor{words[0] != 0, words[1], words[2], words[3], words[4]};
    std::vector<uint32_t> pixels(TextScreenWidth * TextScreenHeight);
    DrawTextScreen(font, record.data(), cursor, words[5] != 0, pixels.data());
    std::vector<uint8_t> rgba;
    rgba.reserve(pixels.size() * 4);
    for (uint32_t p : pixels) {
        rgba.push_back(static_cast<uint8_t>(p >> 16));
        rgba.push_back(static_cast<uint8_t>(p >> 8));
        rgba.push_back(static_cast<uint8_t>(p));
        rgba.push_back(static_cast<uint8_t>(p >> 24));
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
    return out ? 0 : 1;
}
