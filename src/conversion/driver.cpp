#include "conversion/driver.h"

#include "platform/runtime.h"
#include "textui/screen.h"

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

void RunProgram() {
    StartTextKit();
    SetExitProcedure(ExitHandler);
    // The settings screen and the conversion follow as they are built.
    Halt(0);
}
