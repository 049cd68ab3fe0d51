// Paints a 16-colour, four-plane PCX picture straight into plane memory and
// loads its 16 colours into the colour registers.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "program/conversion/pcx_decode.h"

inline constexpr int PcxBufferSize = 10000;

// Nothing of the picture is held: the file passes through one read buffer
// and every decoded byte is stored at once. A file that cannot be opened
// rings the bell and leaves palette and screen as they were; every other
// file failure ends the program through the error stop.
void LoadPcx(const std::string& name);

// The same painting, block for block, of a whole PCX file already in
// memory (the command line reads and checks the file first). Data shorter
// than the header ends the program through the error stop, as a file does.
void LoadPcxBytes(std::span<const uint8_t> file);

// Releases what a call the program ended inside left behind. For tests.
void ResetPcxLoader();
