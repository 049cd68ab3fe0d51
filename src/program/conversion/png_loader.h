// A PNG sheet for the interactive program: read through the runtime's
// files, decoded as make_tvr convert decodes it (formats/sheet.h), painted
// into plane memory and the colour registers as LoadPcx paints a PCX.
#pragma once
#include <string>

#include "formats/sheet.h"

// Files above this are refused without being read: no sheet is near it.
inline constexpr int32_t MaxPngFileBytes = int32_t{64} << 20;

// Reads and decodes the file, its colours by the default rule. Gives ""
// with sheet filled, or the reason it cannot be taken. A file that cannot
// be opened gives its reason too; a read that fails ends the program
// through the error stop, as LoadPcx's does.
std::string ReadPngSheetFile(const std::string& name, formats::Sheet& sheet);

// The sheet's colours into the colour registers and its colour numbers into
// the planes, 8 pixels a byte, from the top left of the screen.
void PaintSheet(const formats::Sheet& sheet);
