// The frame capture and the animation file over an arbitrary settings
// record (the first 29 bytes, as make_tvr.cfg holds them) and an arbitrary
// picture (the rest, repeated over the planes). Grids of more than 16 frames
// are left out to keep runs fast; their geometry is what varies here. The
// run must end normally, refuse the grid or find that the name cannot be
// created (a name may hold any bytes), and a written file must have exactly
// the length the switches, the frame count and the block size give.
#include <cstring>
#include <string>

#include "program/program_reset.h"
#include "program/conversion/frame_capture.h"
#include "fuzz_support.h"
#include "frontends/scripted/scripted.h"
#include "pc/graphics/graphics.h"
#include "pc/machine/vga.h"
#include "pc/runtime/runtime.h"
#include "program/settings/settings_file.h"
#include "program/textui/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < SettingsFileSize) return 0;
    EnterScratchDirectory();
    ScriptedPowerOn();
    ResetProgram();
    WriteScratchFile(SettingsFileName, data, SettingsFileSize);
    FUZZ_CHECK(RunScripted(LoadSettings) == -1);
    const ConversionSettingsRecord& s = ConversionSettings;
    int frames = s.XNumber > 0 && s.YNumber > 0 ? s.XNumber * s.YNumber : 0;
    // A name with a directory part would write outside the scratch directory.
    std::string name = FileName();
    if (frames > 16 || name.find_first_of("/\\:") != std::string::npos || name == "." || name == "..") {
        LeaveScratchDirectory();
        return 0;
    }
    ClearScratchDirectory();
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    if (size > SettingsFileSize) {
        const uint8_t* picture = data + SettingsFileSize;
        size_t length = size - SettingsFileSize;
        for (int p = 0; p < PlaneCount; ++p)
            for (int i = 0; i < PlaneSize; ++i)
                Vga.Planes[p][i] = picture[(static_cast<size_t>(p) * 7919 + i) % length];
    }
    for (int k = 0; k < frames; ++k) ScriptKey('k');

    int code = RunScripted([] {
        CaptureFrames();
        WriteAnimationFile();
    });

    bool nameRefused = code >= DosFileNotFound && code <= DosAccessDenied;
    FUZZ_CHECK(code == -1 || code == GridRefusedExitCode || nameRefused);
    std::string file = nameRefused ? "" : ReadScratchFile(FileName() + ".tvr");
    if (code == -1) {
        FUZZ_CHECK(LastFrame + 1 == frames);
        bool positions = s.EnableAllHeader != 0 || s.EnableHeader != 0;
        size_t expected =
            (s.EnableAllHeader != 0 ? 3u : 0u) + static_cast<size_t>(frames) * ((positions ? 4u : 0u) + BlockSize);
        FUZZ_CHECK(file.size() == expected);
        FUZZ_CHECK(ScriptedBellCount() == 1);
    } else {
        FUZZ_CHECK(file.empty());
    }
    ResetFrameCapture();
    LeaveScratchDirectory();
    return 0;
}
