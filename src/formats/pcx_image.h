// PCX pictures for the command line: a reader that checks what the
// interactive loader takes on trust, and a 16-colour four-plane writer whose
// files the interactive loader paints exactly as this reader reads them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/pcx_layout.h"
#include "formats/sheet.h"
#include "formats/types.h"

namespace formats {

struct PcxReadResult {
    Sheet Picture;
    PcxHeader Header{};
    std::string Error;  // empty when Picture holds the picture
    // Decoded bytes beyond the picture's last line (a run crossing its end,
    // or data after it). The interactive loader paints them below the
    // picture, so a caller that must match it byte for byte can tell.
    size_t BytesBeyondPicture = 0;
    bool Ok() const { return Error.empty(); }
};

// A 16-colour picture of one bit per pixel in four planes, at most 640x480,
// run-length encoded, whose data reaches its last line. Plane k of a scan
// line gives bit k of a pixel's colour number; the palette is the header's
// colour map. Anything else is refused with a message that says what the
// file is and how to get a usable sheet.
PcxReadResult ReadPcx(std::span<const uint8_t> bytes);

// The same checks and messages without building the picture: the header
// and how far the data reaches. For a caller that paints the file itself.
PcxReadResult CheckPcx(std::span<const uint8_t> bytes);

// A version-5, run-length encoded, 16-colour four-plane PCX of the sheet,
// its colour map the sheet's palette, bytes per line even.
Result<std::vector<uint8_t>> WritePcx16(const Sheet& sheet);

}  // namespace formats
