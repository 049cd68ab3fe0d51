#include "program/settings/settings_screen.h"

#include <string>

#include "pc/machine/vga.h"
#include "pc/runtime/console.h"
#include "pc/runtime/runtime.h"
#include "program/settings/field_editor.h"
#include "program/settings/settings_file.h"
#include "program/textui/key_codes.h"
#include "program/textui/menu.h"
#include "program/textui/screen.h"

const char* const SettingsItemTable[SettingsItemCount + 1] = {
    "",
    "FILE NAME(*.PCX) ",
    "X START          ",
    "Y START          ",
    "X SIZE           ",
    "Y SIZE           ",
    "X COORD          ",
    "Y COORD          ",
    "X NUMBER         ",
    "Y NUMBER         ",
    "",
    "ENABLE ALL HEADER",
    "ENABLE HEADER    ",
    "TIME GAP         ",
    "WAIT GAP         ",
    "",
    "CONVERT TAVREL   ",
};

namespace {

constexpr uint8_t ShadeCharacter = 176;
constexpr uint8_t Blank = 32;

constexpr uint8_t ValueColumn = 46;
constexpr uint8_t MenuTop = 6;
// The widest value, and the editor's field over it.
constexpr int ValueWidth = 8;
// Moves the menu's left edge onto the value column once the labels are drawn.
constexpr uint8_t ValueColumnShift = 20;
constexpr int16_t NameFieldLength = 8;

constexpr int16_t NameItem = 1;
constexpr int16_t AllHeaderItem = 11;
constexpr int16_t HeaderItem = 12;
constexpr int16_t TimeGapItem = 13;
constexpr int16_t WaitGapItem = 14;
constexpr int16_t ConvertItem = 16;

bool HasValue(int16_t item) { return item >= 1 && item <= SettingsItemCount && item != 10 && item != 15; }

const char* const TitleText = "DWX Advanture Making Tool :: Tavrel Maker";

int16_t* const NumberSettings[] = {
    &ConversionSettings.XStart, &ConversionSettings.YStart, &ConversionSettings.XSize,   &ConversionSettings.YSize,
    &ConversionSettings.XCoord, &ConversionSettings.YCoord, &ConversionSettings.XNumber, &ConversionSettings.YNumber,
};
constexpr int16_t FirstNumberItem = 2;
constexpr int16_t LastNumberItem = 9;

void PrintAt(uint8_t column, uint8_t row, std::string_view text) {
    SetCursorPos(column, row);
    Print(std::string(text));
}

void DrawBackground() {
    SetTextColor(1);
    SetTextBackground(0);
    for (uint8_t row = 1; row <= 24; ++row)
        for (uint8_t column = 1; column <= 80; ++column) PutCell(column, row, ShadeCharacter);
}

void DrawStatusRow() {
    SetTextBackground(7);
    for (uint8_t column = 1; column <= 80; ++column) PutCell(column, 25, Blank);
    SetTextColor(4);
    PrintAt(3, 25, "ENTER");
    PrintAt(19, 25, "ESC");
    SetTextColor(0);
    PrintAt(8, 25, "-Continue");
    PrintAt(22, 25, "-Cancel");
    SetTextColor(10);
    PrintAt(71, 25, StatusCredit);
}

void DrawTitleWindows(TextWindow& window) {
    InitWindow(17, 2, 63, 4, 0, 7, 1, window);
    SetLine(1, TitleText, window);
    DrawWindow(window);

    InitWindow(20, 8, 59, 11, 0, 7, 2, window);
    SetDisabledColor(10, window);
    SetLine(1, std::string(CreditLine), window);
    SetLine(2, std::string(ContactLine), window);
    DisableLine(2, window);
    DrawWindow(window);
}

// The start of the next vertical retrace, as the display reports it.
void WaitForRetrace() {
    while (PortIn(InputStatusPort) & RetraceBit) {
    }
    while (!(PortIn(InputStatusPort) & RetraceBit)) {
    }
}

// The signature runs through the sixteen colours, one per display frame,
// over the end of the contact line, until a key comes. The background is
// still the status row's light grey.
void AnimateSignature() {
    uint8_t color = 0;
    while (!KeyPressed()) {
        SetCursorPos(43, 10);
        SetTextColor(color);
        color = color > 14 ? 0 : static_cast<uint8_t>(color + 1);
        WaitForRetrace();
        Print(std::string(Signature));
    }
    // The key only ends the title screen; an extended key is read whole so
    // that its scan code cannot reach the menu.
    ReadKeyCode();
}

void DrawMenuWindow(TextWindow& window) {
    InitWindow(23, 6, 56, 23, 7, 1, SettingsItemCount, window);
    for (uint8_t j = 1; j <= SettingsItemCount; ++j) SetLine(j, SettingsItemTable[j], window);
    SetDisabledColor(8, window);
    EnableExplode(window);
    SetFrameStyle(1, window);
    DrawWindow(window);
}

// While the file header is on, every frame carries its position words
// anyway and the two gaps go into the header; while it is off, the frames'
// switch is free and the gaps mean nothing.
void HeaderOn(TextWindow& window) {
    DisableLine(HeaderItem, window);
    EnableLine(TimeGapItem, window);
    EnableLine(WaitGapItem, window);
    ConversionSettings.EnableHeader = 1;
}

void HeaderOff(TextWindow& window) {
    EnableLine(HeaderItem, window);
    DisableLine(TimeGapItem, window);
    DisableLine(WaitGapItem, window);
}

std::string ValueText(int16_t item) {
    const ConversionSettingsRecord& s = ConversionSettings;
    if (item == NameItem) return FileName();
    if (item >= FirstNumberItem && item <= LastNumberItem)
        return std::to_string(*NumberSettings[item - FirstNumberItem]);
    switch (item) {
        case AllHeaderItem:
            return s.EnableAllHeader != 0 ? "TRUE " : "FALSE";
        case HeaderItem:
            return s.EnableHeader != 0 ? "TRUE " : "FALSE";
        case TimeGapItem:
            return std::to_string(s.TimeGap);
        case WaitGapItem:
            return std::to_string(s.WaitGap);
        case ConvertItem:
            return "EXCUTION";
        default:
            return "";
    }
}

void ActOn(int16_t item, TextWindow& window) {
    ConversionSettingsRecord& s = ConversionSettings;
    if (item == NameItem) {
        std::string name =
            EditField(static_cast<int16_t>(window.X1 + 3), static_cast<int16_t>(window.Y1 + NameItem), NameFieldLength);
        if (!name.empty()) SetFileName(name);
    } else if (item >= FirstNumberItem && item <= LastNumberItem) {
        int16_t value = EditNumber(window, item);
        if (value != NoEntryValue) *NumberSettings[item - FirstNumberItem] = value;
    } else if (item == TimeGapItem || item == WaitGapItem) {
        int16_t value = EditNumber(window, item);
        if (value != NoEntryValue) {
            auto gap = static_cast<uint8_t>(static_cast<uint16_t>(value) & 0xFF);
            (item == TimeGapItem ? s.TimeGap : s.WaitGap) = gap;
        }
    } else if (item == AllHeaderItem) {
        if (s.EnableAllHeader != 0) {
            HeaderOff(window);
            s.EnableAllHeader = 0;
        } else {
            HeaderOn(window);
            s.EnableAllHeader = 1;
        }
    } else if (item == HeaderItem) {
        s.EnableHeader = s.EnableHeader == 0 ? 1 : 0;
    }
}

}  // namespace

void ShowSettingValue(TextWindow& window, int16_t item) {
    SetTextColor(window.Foreground);
    SetTextBackground(window.Background);
    SetCursorPos(ValueColumn, static_cast<uint8_t>(MenuTop + item));
    std::string text = ValueText(item);
    bool allHeader = ConversionSettings.EnableAllHeader != 0;
    if ((item == TimeGapItem || item == WaitGapItem) && !allHeader) SetTextColor(window.DisabledColor);
    if (item == HeaderItem && allHeader) {
        SetTextColor(window.DisabledColor);
        DisableLine(HeaderItem, window);
    }
    Print(text);
    // An entry leaves its text in the field; a shorter value printed over it
    // would show the old characters after its own (300 stored as 44 would
    // read "440"), so the rest of the field is blanked in the window's
    // colours, as the fill left it.
    if (HasValue(item) && static_cast<int>(text.size()) < ValueWidth) {
        SetTextColor(window.Foreground);
        Print(std::string(ValueWidth - text.size(), ' '));
    }
}

void RunSettingsScreen() {
    TextWindow window{};
    LoadSettings();

    DrawBackground();
    DrawStatusRow();
    DrawTitleWindows(window);
    AnimateSignature();

    DrawMenuWindow(window);
    window.X1 = static_cast<uint8_t>(window.X1 + ValueColumnShift);

    int16_t chosen = 1;
    if (ConversionSettings.EnableAllHeader != 0)
        HeaderOn(window);
    else
        HeaderOff(window);

    while (chosen >= 1 && chosen <= 15) {
        for (int16_t item = 1; item <= SettingsItemCount; ++item) ShowSettingValue(window, item);
        chosen = RunMenu(static_cast<uint8_t>(chosen), window);
        ActOn(chosen, window);
    }

    if (chosen == 0) Halt(0);
    SaveSettings();
}
