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

namespace {

constexpr uint8_t ShadeCharacter = 176;
constexpr uint8_t Blank = 32;

constexpr uint8_t ValueColumn = 46;
constexpr uint8_t MenuTop = 6;
// The widest value, and the editor's field over it.
constexpr int ValueWidth = 8;
// Moves the menu's left edge onto the value column once the labels are drawn.
constexpr uint8_t ValueColumnShift = 20;

constexpr int16_t AllHeaderItem = MenuItemOf(&ConversionSettingsRecord::EnableAllHeader);
constexpr int16_t HeaderItem = MenuItemOf(&ConversionSettingsRecord::EnableHeader);
constexpr int16_t TimeGapItem = MenuItemOf(&ConversionSettingsRecord::TimeGap);
constexpr int16_t WaitGapItem = MenuItemOf(&ConversionSettingsRecord::WaitGap);
constexpr int16_t ConvertItem = SettingsItemCount;

bool HasValue(int16_t item) { return FieldOfMenuItem(item) != nullptr || item == ConvertItem; }

constexpr std::array<const char*, SettingsItemCount + 1> MenuLabels() {
    std::array<const char*, SettingsItemCount + 1> labels{};
    for (int item = 0; item <= SettingsItemCount; ++item) {
        const SettingField* field = FieldOfMenuItem(item);
        labels[static_cast<size_t>(item)] = field != nullptr ? field->Label : "";
    }
    labels[ConvertItem] = "CONVERT TAVREL   ";
    return labels;
}

const char* const TitleText = "DWX Advanture Making Tool :: Tavrel Maker";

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
    if (item == ConvertItem) return "EXCUTION";
    const SettingField* field = FieldOfMenuItem(item);
    if (field == nullptr) return "";
    const ConversionSettingsRecord& s = ConversionSettings;
    switch (field->Type) {
        case SettingType::Name:
            return FileName();
        case SettingType::Number:
            return std::to_string(s.*field->Word);
        case SettingType::Switch:
            return s.*field->Byte != 0 ? "TRUE " : "FALSE";
        case SettingType::Gap:
            return std::to_string(s.*field->Byte);
    }
    return "";
}

void ActOn(int16_t item, TextWindow& window) {
    const SettingField* field = FieldOfMenuItem(item);
    if (field == nullptr) return;
    ConversionSettingsRecord& s = ConversionSettings;
    switch (field->Type) {
        case SettingType::Name: {
            std::string name = EditField(static_cast<int16_t>(window.X1 + 3), static_cast<int16_t>(window.Y1 + item),
                                         FileNameCapacity);
            if (!name.empty()) SetFileName(name);
            break;
        }
        case SettingType::Number: {
            int16_t value = EditNumber(window, item);
            if (value != NoEntryValue) s.*field->Word = value;
            break;
        }
        case SettingType::Gap: {
            int16_t value = EditNumber(window, item);
            if (value != NoEntryValue) s.*field->Byte = static_cast<uint8_t>(static_cast<uint16_t>(value) & 0xFF);
            break;
        }
        case SettingType::Switch:
            if (item != AllHeaderItem) {
                s.*field->Byte = s.*field->Byte == 0 ? 1 : 0;
            } else if (s.EnableAllHeader != 0) {
                HeaderOff(window);
                s.EnableAllHeader = 0;
            } else {
                HeaderOn(window);
                s.EnableAllHeader = 1;
            }
            break;
    }
}

}  // namespace

const std::array<const char*, SettingsItemCount + 1> SettingsItemTable = MenuLabels();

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
