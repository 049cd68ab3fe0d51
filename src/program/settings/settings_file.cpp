#include "program/settings/settings_file.h"

#include <algorithm>
#include <cstring>

#include "formats/little_endian.h"
#include "pc/runtime/runtime.h"

ConversionSettingsRecord ConversionSettings{};

namespace {

void StoreLittleEndian(int16_t& field, const uint8_t* bytes, size_t count) {
    auto value = static_cast<uint16_t>(field);
    if (count >= 1) value = static_cast<uint16_t>((value & 0xFF00) | bytes[0]);
    if (count >= 2) value = static_cast<uint16_t>((value & 0x00FF) | (bytes[1] << 8));
    field = static_cast<int16_t>(value);
}

int16_t* const NumberFields[] = {
    &ConversionSettings.XStart, &ConversionSettings.YStart, &ConversionSettings.XSize,   &ConversionSettings.YSize,
    &ConversionSettings.XCoord, &ConversionSettings.YCoord, &ConversionSettings.XNumber, &ConversionSettings.YNumber,
};

uint8_t* const ByteFields[] = {
    &ConversionSettings.EnableAllHeader,
    &ConversionSettings.EnableHeader,
    &ConversionSettings.TimeGap,
    &ConversionSettings.WaitGap,
};

}  // namespace

std::string FileName() {
    int length = ConversionSettings.FileNameLength;
    if (length > FileNameCapacity) length = FileNameCapacity;
    return std::string(reinterpret_cast<const char*>(ConversionSettings.FileNameChars), static_cast<size_t>(length));
}

void SetFileName(const std::string& name) {
    size_t length = name.size() < FileNameCapacity ? name.size() : FileNameCapacity;
    ConversionSettings.FileNameLength = static_cast<uint8_t>(length);
    std::memcpy(ConversionSettings.FileNameChars, name.data(), length);
}

void LoadSettings() {
    DosFile file;
    if (OpenExisting(SettingsFileName, file) != 0) return;

    // Each piece takes what the file still has; a read that meets the end
    // fills the start of its field and leaves the rest as it was.
    uint8_t name[1 + FileNameCapacity];
    size_t got = BlockReadSome(file, name, sizeof name);
    if (got >= 1) ConversionSettings.FileNameLength = name[0];
    if (got > 1) std::memcpy(ConversionSettings.FileNameChars, name + 1, got - 1);
    // A stored length above 8 is cut to 8, so the name never reaches past
    // its eight character bytes.
    if (ConversionSettings.FileNameLength > FileNameCapacity) ConversionSettings.FileNameLength = FileNameCapacity;

    for (int16_t* field : NumberFields) {
        uint8_t bytes[2];
        got = BlockReadSome(file, bytes, 2);
        StoreLittleEndian(*field, bytes, got);
    }
    for (uint8_t* field : ByteFields) {
        uint8_t byte;
        if (BlockReadSome(file, &byte, 1) == 1) *field = byte;
    }
    CloseFile(file);
}

void SaveSettings() {
    DosFile file;
    if (CreateFile(SettingsFileName, file) != 0) return;

    const std::array<uint8_t, SettingsFileSize> image = SettingsImage(ConversionSettings);

    // The thirteen pieces go out as the record holds them: name field, eight
    // words, four bytes.
    static const size_t PieceSizes[] = {9, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1};
    size_t offset = 0;
    for (size_t size : PieceSizes) {
        BlockWrite(file, image.data() + offset, size);
        offset += size;
    }
    CloseFile(file);
}

namespace {

// Where the file keeps the record's fields: the name at 0, the eight words
// from 9, the four bytes from 25.
constexpr size_t FirstWordOffset = 9;
constexpr size_t FirstByteOffset = 25;

int16_t* WordField(ConversionSettingsRecord& r, size_t i) {
    int16_t* fields[] = {&r.XStart, &r.YStart, &r.XSize, &r.YSize, &r.XCoord, &r.YCoord, &r.XNumber, &r.YNumber};
    return fields[i];
}

uint8_t* ByteField(ConversionSettingsRecord& r, size_t i) {
    uint8_t* fields[] = {&r.EnableAllHeader, &r.EnableHeader, &r.TimeGap, &r.WaitGap};
    return fields[i];
}

}  // namespace

std::array<uint8_t, SettingsFileSize> SettingsImage(const ConversionSettingsRecord& record) {
    ConversionSettingsRecord r = record;
    std::array<uint8_t, SettingsFileSize> image{};
    image[0] = r.FileNameLength;
    std::memcpy(image.data() + 1, r.FileNameChars, FileNameCapacity);
    for (size_t i = 0; i < 8; ++i) {
        WriteLittleEndian16(image.data() + FirstWordOffset + 2 * i, static_cast<uint16_t>(*WordField(r, i)));
    }
    for (size_t i = 0; i < 4; ++i) image[FirstByteOffset + i] = *ByteField(r, i);
    return image;
}

void ApplySettingsImage(std::span<const uint8_t> bytes, ConversionSettingsRecord& record) {
    // The record's fields lie in the file without gaps, so a read that stops
    // early is the record's own image with its first bytes replaced.
    std::array<uint8_t, SettingsFileSize> image = SettingsImage(record);
    std::memcpy(image.data(), bytes.data(), std::min(bytes.size(), image.size()));
    record.FileNameLength = image[0] > FileNameCapacity ? FileNameCapacity : image[0];
    std::memcpy(record.FileNameChars, image.data() + 1, FileNameCapacity);
    for (size_t i = 0; i < 8; ++i)
        *WordField(record, i) = static_cast<int16_t>(ReadLittleEndian16(image.data() + FirstWordOffset + 2 * i));
    for (size_t i = 0; i < 4; ++i) *ByteField(record, i) = image[FirstByteOffset + i];
}

void ResetSettings() { ConversionSettings = ConversionSettingsRecord{}; }
