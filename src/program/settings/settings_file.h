// The conversion settings record and its 29-byte file "make_tvr.cfg".
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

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

extern ConversionSettingsRecord ConversionSettings;

// The name as a string (a stored length above 8 reads as 8).
std::string FileName();
// Stores a name: the length byte and the first characters only, at most 8.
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
