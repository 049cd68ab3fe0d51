#include "program/settings/settings_file.h"

#include <algorithm>
#include <cstring>

#include "formats/little_endian.h"
#include "pc/runtime/runtime.h"

ConversionSettingsRecord ConversionSettings{};

std::string RecordFileName(const ConversionSettingsRecord& record) {
    int length = record.FileNameLength;
    if (length > FileNameCapacity) length = FileNameCapacity;
    return std::string(reinterpret_cast<const char*>(record.FileNameChars), static_cast<size_t>(length));
}

void StoreFileName(ConversionSettingsRecord& record, const std::string& name) {
    size_t length = name.size() < FileNameCapacity ? name.size() : FileNameCapacity;
    record.FileNameLength = static_cast<uint8_t>(length);
    std::memcpy(record.FileNameChars, name.data(), length);
}

std::string FileName() { return RecordFileName(ConversionSettings); }

void SetFileName(const std::string& name) { StoreFileName(ConversionSettings, name); }

void LoadSettings() {
    DosFile file;
    if (OpenExisting(SettingsFileName, file) != 0) return;

    // Each field is read on its own and takes what the file still has; a
    // read that meets the end fills the start of its field and leaves the
    // rest as it was: the record's own image with its first bytes replaced.
    // The record holds each field as soon as it is read, so a read that
    // fails leaves the fields before it loaded.
    std::array<uint8_t, SettingsFileSize> image = SettingsImage(ConversionSettings);
    for (const SettingField& field : SettingFields) {
        BlockReadSome(file, image.data() + field.Offset, field.Size);
        ApplySettingsImage(image, ConversionSettings);
    }
    CloseFile(file);
}

void SaveSettings() {
    DosFile file;
    if (CreateFile(SettingsFileName, file) != 0) return;

    // The fields go out one by one, as the record holds them.
    const std::array<uint8_t, SettingsFileSize> image = SettingsImage(ConversionSettings);
    for (const SettingField& field : SettingFields) BlockWrite(file, image.data() + field.Offset, field.Size);
    CloseFile(file);
}

std::array<uint8_t, SettingsFileSize> SettingsImage(const ConversionSettingsRecord& record) {
    std::array<uint8_t, SettingsFileSize> image{};
    for (const SettingField& field : SettingFields) {
        uint8_t* at = image.data() + field.Offset;
        if (field.Type == SettingType::Name) {
            at[0] = record.FileNameLength;
            std::memcpy(at + 1, record.FileNameChars, FileNameCapacity);
        } else if (field.Type == SettingType::Number) {
            WriteLittleEndian16(at, static_cast<uint16_t>(record.*field.Word));
        } else {
            at[0] = record.*field.Byte;
        }
    }
    return image;
}

void ApplySettingsImage(std::span<const uint8_t> bytes, ConversionSettingsRecord& record) {
    // The record's fields lie in the file without gaps, so a read that stops
    // early is the record's own image with its first bytes replaced.
    std::array<uint8_t, SettingsFileSize> image = SettingsImage(record);
    std::memcpy(image.data(), bytes.data(), std::min(bytes.size(), image.size()));
    for (const SettingField& field : SettingFields) {
        const uint8_t* at = image.data() + field.Offset;
        if (field.Type == SettingType::Name) {
            // A stored length above 8 is cut to 8, so the name never reaches
            // past its eight character bytes.
            record.FileNameLength = at[0] > FileNameCapacity ? FileNameCapacity : at[0];
            std::memcpy(record.FileNameChars, at + 1, FileNameCapacity);
        } else if (field.Type == SettingType::Number) {
            record.*field.Word = static_cast<int16_t>(ReadLittleEndian16(at));
        } else {
            record.*field.Byte = at[0];
        }
    }
}

void ResetSettings() { ConversionSettings = ConversionSettingsRecord{}; }
