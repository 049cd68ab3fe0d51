/*
 * Holds the program's one settings record and copies it to and from the settings file. The file is
 * a run of fixed pieces: a length byte with eight name characters, eight little-endian words, then
 * four single bytes, 29 bytes together. Loading and saving walk the same two pointer tables, which
 * keeps both directions in step.
 */
#include "settings/settings_file.h"

#include <cstring>

#include "platform/machine/little_endian.h"
#include "platform/runtime/runtime.h"

ConversionSettingsRecord ConversionSettings{};

namespace {

// Replaces only the bytes that were read: with count 1, a field of 0x0140 and a byte of 0x20 give
// 0x0120, and count 0 changes nothing.
void StoreLittleEndian(int16_t& field, const uint8_t* bytes, size_t count) {
    auto value = static_cast<uint16_t>(field);
    if (count >= 1) value = static_cast<uint16_t>((value & 0xFF00) | bytes[0]);
    if (count >= 2) value = static_cast<uint16_t>((value & 0x00FF) | (bytes[1] << 8));
    field = static_cast<int16_t>(value);
}

// The order here is the file's layout. XNumber is the seventh word, so it lies at byte 9 + 6 * 2 =
// 21; moving an entry would misread existing files.
int16_t* const NumberFields[] = {
    &ConversionSettings.XStart, &ConversionSettings.YStart, &ConversionSettings.XSize,
    &ConversionSettings.YSize,  &ConversionSettings.XCoord, &ConversionSettings.YCoord,
    &ConversionSettings.XNumber, &ConversionSettings.YNumber,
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
    return std::string(reinterpret_cast<const char*>(ConversionSettings.FileNameChars),
                       static_cast<size_t>(length));
}

void SetFileName(const std::string& name) {
    size_t length = name.size() < FileNameCapacity ? name.size() : FileNameCapacity;
    ConversionSettings.FileNameLength = static_cast<uint8_t>(length);
    // Characters past the new length stay in the record, and SaveSettings writes all eight.
    std::memcpy(ConversionSettings.FileNameChars, name.data(), length);
}

void LoadSettings() {
    DosFile file;
    // Without a file to open, the record keeps its present values.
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

    uint8_t image[SettingsFileSize];
    size_t at = 0;
    image[at++] = ConversionSettings.FileNameLength;
    std::memcpy(image + at, ConversionSettings.FileNameChars, FileNameCapacity);
    at += FileNameCapacity;
    for (int16_t* field : NumberFields) {
        WriteLittleEndian16(image + at, static_cast<uint16_t>(*field));
        at += 2;
    }
    for (uint8_t* field : ByteFields) image[at++] = *field;

    // The thirteen pieces go out as the record holds them: name field, eight
    // words, four bytes.
    static const size_t PieceSizes[] = {9, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1};
    // The sizes have to add up to the filled part of the image: 9 + 8 * 2 + 4 = 29.
    size_t offset = 0;
    for (size_t size : PieceSizes) {
        BlockWrite(file, image + offset, size);
        offset += size;
    }
    CloseFile(file);
}

// Assigns in place, so the pointers in the field tables stay valid.
void ResetSettings() { ConversionSettings = ConversionSettingsRecord{}; }
