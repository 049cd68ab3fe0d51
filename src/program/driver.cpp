#include "program/driver.h"

#include "program/conversion/animation_file.h"
#include "program/conversion/frame_capture.h"
#include "program/conversion/pcx_loader.h"
#include "pc/graphics/graphics.h"
#include "pc/runtime/console.h"
#include "pc/runtime/runtime.h"
#include "program/settings/settings_file.h"
#include "program/settings/settings_screen.h"
#include "program/textui/key_codes.h"
#include "program/textui/screen.h"
#include "program/textui/window.h"

TextWindow WarningWindow;

namespace {

int16_t GraphDriver = 0;
int16_t GraphMode = 0;

// Esc ends the program; any other key, extended ones consumed whole, means
// overwrite.
void RunOverwriteWarning() {
    InitWindow(19, 14, 60, 17, 15, 4, 2, WarningWindow);
    SetDisabledColor(10, WarningWindow);
    EnableShadow(WarningWindow);
    DisableLine(2, WarningWindow);
    SetLine(1, "WARNING : " + FileName() + ".TVR already exist", WarningWindow);
    SetLine(2, "    Esc] abort  Other] overwrite", WarningWindow);
    DrawWindow(WarningWindow);
    if (ReadKeyCode() == EscKey) Halt(0);
}

}  // namespace

bool FileExists(const std::string& name) {
    DosFile file;
    if (OpenExisting(name, file) != 0) return false;
    CloseFile(file);
    return true;
}

void ExitHandler() {
    SetTextColor(15);
    SetTextBackground(7);
    ClearScreen();
}

void StartProgram() {
    StartConsole();
    StartTextKit();
    SetExitProcedure(ExitHandler);
}

void RunProgram() {
    StartProgram();
    RunSettingsScreen();

    if (!FileExists(FileName() + ".PCX")) {
        MessageBox(17, FileName() + ".PCX not found");
        GetKey();
        Halt(0);
    }
    // Any spelling the writer could replace counts, not only the one the
    // lookup of ".TVR" prefers.
    if (DosFileExists(FileName() + ".TVR")) RunOverwriteWarning();

    GraphDriver = 0;
    InitGraph(GraphDriver, GraphMode, "");
    LoadPcx(FileName() + ".PCX");
    CaptureFrames();
    WriteAnimationFile();
    CloseGraph();
    Halt(0);
}
