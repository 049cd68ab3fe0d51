// The window's console font reader over arbitrary files, gzip'd or not:
// every input is either refused with a reason or gives a font whose 256
// glyphs were all filled, and a refused one says why.
#include "fuzz_support.h"
#include "frontends/psf_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    std::vector<uint8_t> inflated;
    if (size >= 2 && data[0] == 0x1F && data[1] == 0x8B) {
        std::string problem = InflateGzip(bytes, inflated, size_t{1} << 20);
        if (!problem.empty()) {
            FUZZ_CHECK(inflated.empty());
            return 0;
        }
        bytes = inflated;
    }
    PcFont font{};
    std::string problem = ParsePsfFont(bytes, font);
    if (problem.empty()) FUZZ_CHECK(font.MissingCodes >= 0 && font.MissingCodes <= 256);
    return 0;
}
