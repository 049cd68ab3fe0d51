// The conversion settings record and its 29-byte file "make_tvr.cfg".
#pragma once
#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

inline constexpr int FileNameCapacity = 8;
inline constexpr int SettingsFileSize = 29;
inline constexpr const char* SettingsFileName = "make_tvr.cfg";

struct ConversionSettingsRecord {
    // Length byte then eight character bytes; the bytes after the length
    // keep whatever an earlier, longer name left there.
    uint8_t FileNameLength;
    uint8_t FileNameChars[FileNameCapacity];
    int16_t XStart;
    int16_t YStart;
    int16_t XSize;
    int16_t YSize;
    int16_t XCoord;
    int16_t YCoord;
    int16_t XNumber;
    int16_t YNumber;
    uint8_t EnableAllHeader;  // 0 false, anything else true
    uint8_t EnableHeader;
    uint8_t TimeGap;
    uint8_t WaitGap;
};

// What a setting holds, and so how the file keeps it, the menu shows and
// edits it and the command line reads it.
enum class SettingType : uint8_t {
    Name,    // the length byte and eight characters
    Number,  // a signed 16-bit word, little-endian
    Switch,  // a byte: 0 false, anything else true
    Gap,     // a byte, 0-255
};

// One setting, written once: where the record keeps it (Word for a Number,
// Byte for a Switch or a Gap), where make_tvr.cfg keeps it, the menu item
// that shows it, and the option of make_tvr convert that sets it. Fields
// that share an option are set together by it: two numbers ("X,Y" or "WxH",
// the first field first) or the two switches (--header).
struct SettingField {
    SettingType Type;
    uint8_t Offset;  // in make_tvr.cfg
    uint8_t Size;
    int16_t MenuItem;   // 1-based line of the menu
    const char* Label;  // the menu's, 17 characters
    int16_t ConversionSettingsRecord::*Word;
    uint8_t ConversionSettingsRecord::*Byte;
    const char* Option;      // "--origin"
    const char* OptionForm;  // the value's form in the help ("X,Y"); "" for the second field of a pair
    const char* OptionHelp;  // "" for the second field of a pair
};

inline constexpr SettingField SettingFields[] = {
    {SettingType::Name, 0, 1 + FileNameCapacity, 1, "FILE NAME(*.PCX) ", nullptr, nullptr, "--name", "NAME",
     "FILE NAME: the base name of NAME.PCX and NAME.tvr (1-8 characters)"},
    {SettingType::Number, 9, 2, 2, "X START          ", &ConversionSettingsRecord::XStart, nullptr, "--origin", "X,Y",
     "X START,Y START: the top left pixel of the grid"},
    {SettingType::Number, 11, 2, 3, "Y START          ", &ConversionSettingsRecord::YStart, nullptr, "--origin", "",
     ""},
    {SettingType::Number, 13, 2, 4, "X SIZE           ", &ConversionSettingsRecord::XSize, nullptr, "--frame", "WxH",
     "X SIZE x Y SIZE: one frame's size in pixels"},
    {SettingType::Number, 15, 2, 5, "Y SIZE           ", &ConversionSettingsRecord::YSize, nullptr, "--frame", "", ""},
    {SettingType::Number, 17, 2, 6, "X COORD          ", &ConversionSettingsRecord::XCoord, nullptr, "--position",
     "X,Y", "X COORD,Y COORD: where the engine places the animation"},
    {SettingType::Number, 19, 2, 7, "Y COORD          ", &ConversionSettingsRecord::YCoord, nullptr, "--position", "",
     ""},
    {SettingType::Number, 21, 2, 8, "X NUMBER         ", &ConversionSettingsRecord::XNumber, nullptr, "--grid",
     "COLSxROWS", "X NUMBER x Y NUMBER: frame columns and rows"},
    {SettingType::Number, 23, 2, 9, "Y NUMBER         ", &ConversionSettingsRecord::YNumber, nullptr, "--grid", "", ""},
    {SettingType::Switch, 25, 1, 11, "ENABLE ALL HEADER", nullptr, &ConversionSettingsRecord::EnableAllHeader,
     "--header", "HEADER", "all: file header and positions; frames: positions only; none"},
    {SettingType::Switch, 26, 1, 12, "ENABLE HEADER    ", nullptr, &ConversionSettingsRecord::EnableHeader, "--header",
     "", ""},
    {SettingType::Gap, 27, 1, 13, "TIME GAP         ", nullptr, &ConversionSettingsRecord::TimeGap, "--time-gap", "N",
     "TIME GAP of the file header (0-255)"},
    {SettingType::Gap, 28, 1, 14, "WAIT GAP         ", nullptr, &ConversionSettingsRecord::WaitGap, "--wait-gap", "N",
     "WAIT GAP of the file header (0-255)"},
};

// The fields lie in the file in the table's order, without gaps, and fill it.
constexpr bool FieldsFillTheFile() {
    int offset = 0;
    for (const SettingField& field : SettingFields) {
        if (field.Offset != offset) return false;
        offset += field.Size;
    }
    return offset == SettingsFileSize;
}
static_assert(FieldsFillTheFile());

// The second field of a pair follows the first and shares its option.
constexpr bool PairsFollowTheirFirstField() {
    for (size_t i = 0; i < std::size(SettingFields); ++i) {
        const SettingField& field = SettingFields[i];
        if (*field.OptionHelp != '\0') continue;
        if (i == 0 || std::string_view(field.Option) != SettingFields[i - 1].Option) return false;
    }
    return true;
}
static_assert(PairsFollowTheirFirstField());

// The field a menu item shows, or nullptr (a separator, CONVERT TAVREL).
constexpr const SettingField* FieldOfMenuItem(int item) {
    for (const SettingField& field : SettingFields)
        if (field.MenuItem == item) return &field;
    return nullptr;
}

// The menu item of the field that keeps member.
constexpr int16_t MenuItemOf(uint8_t ConversionSettingsRecord::*member) {
    for (const SettingField& field : SettingFields)
        if (field.Byte == member) return field.MenuItem;
    return 0;
}

extern ConversionSettingsRecord ConversionSettings;

// A record's name as a string (a stored length above 8 reads as 8).
std::string RecordFileName(const ConversionSettingsRecord& record);
// Stores a name in a record: the length byte and the first characters only,
// at most 8; the character bytes after them keep what they held.
void StoreFileName(ConversionSettingsRecord& record, const std::string& name);

// The same for the program's record.
std::string FileName();
void SetFileName(const std::string& name);

void LoadSettings();
void SaveSettings();

// The record as the 29 bytes of the file, fields in order, little-endian.
std::array<uint8_t, SettingsFileSize> SettingsImage(const ConversionSettingsRecord& record);
// The bytes of a settings file over a record, as LoadSettings reads them:
// a shorter file replaces the record's first bytes only, bytes after the
// 29th are not looked at, and a name length above 8 reads as 8.
void ApplySettingsImage(std::span<const uint8_t> bytes, ConversionSettingsRecord& record);

// All fields zero, as at program start. For tests.
void ResetSettings();
