#include "program/driver.h"

#include <string>
#include <vector>

#include "program/conversion/animation_file.h"
#include "program/conversion/frame_capture.h"
#include "program/conversion/pcx_loader.h"
#include "program/conversion/png_loader.h"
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

// The refusal of a picture that cannot be taken: its name and the reason,
// wrapped to the screen, until a key.
void RunPictureRefusal(const std::string& name, const std::string& reason) {
    constexpr size_t Width = 64;
    std::vector<std::string> lines = {name + " cannot be converted:"};
    std::string line;
    size_t at = 0;
    while (at < reason.size()) {
        size_t space = reason.find(' ', at);
        std::string word = reason.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? reason.size() : space + 1;
        while (word.size() > Width) {
            lines.push_back(word.substr(0, Width));
            word.erase(0, Width);
        }
        if (!line.empty() && line.size() + 1 + word.size() > Width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    if (lines.size() > MaxWindowLines) lines.resize(MaxWindowLines);
    const int count = static_cast<int>(lines.size());
    const int top = 12 - count / 2;
    TextWindow window{};
    InitWindow(6, static_cast<uint8_t>(top), static_cast<uint8_t>(6 + Width + 5), static_cast<uint8_t>(top + count + 1),
               15, 4, static_cast<uint8_t>(count), window);
    for (int i = 0; i < count; ++i) SetLine(static_cast<uint8_t>(i + 1), lines[static_cast<size_t>(i)], window);
    EnableShadow(window);
    DrawWindow(window);
    GetKey();
    Halt(0);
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

    // Without NAME.PCX, NAME.PNG is read as make_tvr convert reads it; a
    // refusal is the notice with its reason, before anything is written.
    formats::Sheet sheet;
    const bool havePcx = FileExists(FileName() + ".PCX");
    const bool fromPng = !havePcx && FileExists(FileName() + ".PNG");
    if (fromPng) {
        std::string reason = ReadPngSheetFile(FileName() + ".PNG", sheet);
        if (!reason.empty()) RunPictureRefusal(FileName() + ".PNG", reason);
    } else if (!havePcx) {
        MessageBox(17, FileName() + ".PCX not found");
        GetKey();
        Halt(0);
    }
    // Any spelling the writer could replace counts, not only the one the
    // lookup of ".TVR" prefers.
    if (DosFileExists(FileName() + ".TVR")) RunOverwriteWarning();

    GraphDriver = 0;
    InitGraph(GraphDriver, GraphMode, "");
    if (fromPng)
        PaintSheet(sheet);
    else
        LoadPcx(FileName() + ".PCX");
    CaptureFrames();
    WriteAnimationFile();
    CloseGraph();
    Halt(0);
}
