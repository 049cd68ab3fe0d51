// The whole program under the scripted front end: the first 29 bytes are
// make_tvr.cfg, the rest are the keys typed (E0h and a byte give an
// extended key with that scan code, E1h a Ctrl-Break). The picture is a small one under the
// name the settings give, when that name stays in the scratch directory;
// so that typed names stay there too, the keys '/', '\\', ':' and '.' are
// typed as '_'. Whatever the settings and the keys, the run must end in one
// of the program's own ways (or wait for a key the script does not hold).
#include <cstring>
#include <string>
#include <vector>

#include "program/driver.h"
#include "program/program_reset.h"
#include "program/conversion/frame_capture.h"
#include "program/conversion/pcx_loader.h"
#include "fuzz_support.h"
#include "formats/pcx_image.h"
#include "frontends/scripted/scripted.h"
#include "pc/runtime/runtime.h"
#include "program/settings/settings_file.h"
#include "program/textui/screen.h"
#include "support/pcx_files.h"

namespace {

// 64x32 pixels, every plane row one byte, written as the command line
// writes a sheet.
std::vector<uint8_t> SmallPicture() {
    std::vector<uint8_t> lines;
    for (int line = 0; line < 32; ++line)
        for (int plane = 0; plane < 4; ++plane)
            lines.insert(lines.end(), 8, static_cast<uint8_t>(line * 9 + plane * 0x31));
    formats::Palette16 palette{};
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = {static_cast<uint8_t>(15 * i), static_cast<uint8_t>(15 * i + 5),
                      static_cast<uint8_t>(15 * i + 10)};
    return formats::WritePcx16(pcx_files::SheetOfPlaneLines(64, 32, lines, palette)).Value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < SettingsFileSize) return 0;
    EnterScratchDirectory();
    ClearScratchDirectory();
    ScriptedPowerOn();
    ResetProgram();
    WriteScratchFile(SettingsFileName, data, SettingsFileSize);
    // The name the program will look for, and whether it may be used here.
    size_t nameLength = data[0] > FileNameCapacity ? FileNameCapacity : data[0];
    std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
    bool local = name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos && name != "." && name != "..";
    if (!local) {
        LeaveScratchDirectory();
        return 0;
    }
    std::vector<uint8_t> picture = SmallPicture();
    WriteScratchFile(name + ".PCX", picture.data(), picture.size());

    for (size_t i = SettingsFileSize; i < size; ++i) {
        if (data[i] == 0xE0 && i + 1 < size) {
            ScriptExtendedKey(data[++i]);
        } else if (data[i] == 0xE1) {
            ScriptBreak();
        } else {
            uint8_t key = data[i];
            if (key == '/' || key == '\\' || key == ':' || key == '.') key = '_';
            ScriptKey(key);
        }
    }
    int code = -2;
    try {
        code = RunScripted([] { RunProgram(); });
    } catch (const ScriptExhausted&) {
        code = -3;
    }
    FUZZ_CHECK(code != -1);  // RunProgram never returns
    static const int Codes[] = {-3, 0, 1, 2, 3, 4, 5, 78, 100, 101, 203, 255};
    bool known = false;
    for (int c : Codes) known = known || c == code;
    FUZZ_CHECK(known);
    LeaveScratchDirectory();
    return 0;
}
