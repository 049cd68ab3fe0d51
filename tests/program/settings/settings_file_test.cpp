// The 29-byte settings file: layout, short and long files, unopenable files,
// stale name bytes.
#include "program/settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "frontends/scripted/scripted.h"
#include "support/screen_grid.h"

namespace {

using Bytes = std::vector<uint8_t>;

// HERO, 0, 0, 32, 48, 160, 100, 4, 2, TRUE, TRUE, 5, 0.
const Bytes HeroFile = {0x04, 0x48, 0x45, 0x52, 0x4F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00,
                        0x30, 0x00, 0xA0, 0x00, 0x64, 0x00, 0x04, 0x00, 0x02, 0x00, 0x01, 0x01, 0x05, 0x00};

// Sets each field, but SetFileName writes only four characters here. The last four name bytes keep
// what they held, so the record equals HeroFile only if those were zero before.
void SetHero() {
    SetFileName("HERO");
    ConversionSettings.XStart = 0;
    ConversionSettings.YStart = 0;
    ConversionSettings.XSize = 32;
    ConversionSettings.YSize = 48;
    ConversionSettings.XCoord = 160;
    ConversionSettings.YCoord = 100;
    ConversionSettings.XNumber = 4;
    ConversionSettings.YNumber = 2;
    ConversionSettings.EnableAllHeader = 1;
    ConversionSettings.EnableHeader = 1;
    ConversionSettings.TimeGap = 5;
    ConversionSettings.WaitGap = 0;
}

// The record's image as the file would hold it, for comparing whole records.
Bytes RecordImage() {
    // Built field by field rather than with SettingsImage, so a mistake in the table of fields
    // cannot hide itself in the comparison.
    const ConversionSettingsRecord& s = ConversionSettings;
    Bytes image;
    image.push_back(s.FileNameLength);
    for (uint8_t c : s.FileNameChars) image.push_back(c);
    for (int16_t v : {s.XStart, s.YStart, s.XSize, s.YSize, s.XCoord, s.YCoord, s.XNumber, s.YNumber}) {
        image.push_back(static_cast<uint8_t>(v & 0xFF));
        image.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
    }
    for (uint8_t v : {s.EnableAllHeader, s.EnableHeader, s.TimeGap, s.WaitGap}) image.push_back(v);
    return image;
}

void LoadImage(const Bytes& image) {
    WriteWholeFile(SettingsFileName, image);
    LoadSettings();
}

// ConversionSettings is shared by all tests, so each one starts from a reset record. Scratch is a
// member and therefore exists before SetUp runs.
struct SettingsFileTest : ::testing::Test {
    void SetUp() override {
        ScriptedPowerOn();
        ResetSettings();
    }
    ScratchDirectory Scratch;
};

// Saving is held against bytes written out by hand, so a matching mistake in saving and loading
// would still show.
TEST_F(SettingsFileTest, SaveWritesTheTwentyNineBytesOfTheRecord) {
    SetHero();
    SaveSettings();
    EXPECT_EQ(ReadWholeFile(SettingsFileName), HeroFile);

    // Clears the record so that the values checked next can only come from the file.
    ResetSettings();
    LoadSettings();
    EXPECT_EQ(FileName(), "HERO");
    EXPECT_EQ(ConversionSettings.XSize, 32);
    EXPECT_EQ(ConversionSettings.YSize, 48);
    EXPECT_EQ(ConversionSettings.XCoord, 160);
    EXPECT_EQ(ConversionSettings.YCoord, 100);
    EXPECT_EQ(ConversionSettings.XNumber, 4);
    EXPECT_EQ(ConversionSettings.YNumber, 2);
    EXPECT_EQ(ConversionSettings.TimeGap, 5);
    EXPECT_EQ(RecordImage(), HeroFile);
}

// The table of settings against the golden file: a change to one field
// changes exactly the bytes the table gives it, and nothing else.
TEST_F(SettingsFileTest, EachFieldOfTheTableOwnsItsBytesOfTheFile) {
    for (const SettingField& field : SettingFields) {
        SCOPED_TRACE(field.Label);
        ConversionSettingsRecord record{};
        ApplySettingsImage(HeroFile, record);
        const auto before = SettingsImage(record);
        ASSERT_EQ(Bytes(before.begin(), before.end()), HeroFile);
        // The replacement has to alter each byte the field owns. "ZZZZZZZZ" changes the length
        // from 4 to 8 and all eight characters; the complement turns 32, stored as 20 00, into DF
        // FF, where adding 1 would leave the high byte alone.
        if (field.Type == SettingType::Name)
            StoreFileName(record, "ZZZZZZZZ");
        else if (field.Type == SettingType::Number)
            record.*field.Word = static_cast<int16_t>(~(record.*field.Word));
        else
            record.*field.Byte = static_cast<uint8_t>(~(record.*field.Byte));
        const auto image = SettingsImage(record);
        for (size_t i = 0; i < image.size(); ++i) {
            // The field owns the half-open range from Offset to Offset + Size. Comparing in both
            // directions catches a byte that should have changed as well as one that should not.
            const bool inside = i >= field.Offset && i < size_t{field.Offset} + field.Size;
            EXPECT_EQ(image[i] != HeroFile[i], inside) << "byte " << i;
        }
    }
}

TEST_F(SettingsFileTest, NegativeAndLargeNumbersAreLittleEndianWords) {
    Bytes image(29, 0);
    const uint8_t words[] = {0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F, 0xF1, 0xD8};  // -1, -32768, 32767, -9999
    // Offset 9 is the first word, after the length byte and eight characters. -9999 is ordinary
    // data in the file, although typing it counts as no entry.
    std::memcpy(image.data() + 9, words, sizeof words);
    LoadImage(image);
    EXPECT_EQ(ConversionSettings.XStart, -1);
    EXPECT_EQ(ConversionSettings.YStart, -32768);
    EXPECT_EQ(ConversionSettings.XSize, 32767);
    EXPECT_EQ(ConversionSettings.YSize, -9999);
    SaveSettings();
    EXPECT_EQ(ReadWholeFile(SettingsFileName), image);
}

// A file of any length fills the record as far as it goes; a field the file
// ends inside keeps its remaining bytes, and nothing past byte 29 is read.
TEST_F(SettingsFileTest, ShortAndLongFilesFillAsFarAsTheyGo) {
    Bytes incoming(40);
    // Each of the first 29 bytes differs from its counterpart in HeroFile, so one wrongly read or
    // wrongly kept shows up.
    for (size_t i = 0; i < incoming.size(); ++i) incoming[i] = static_cast<uint8_t>(0xA0 + i);
    // 0xA0 would be cut to 8 on loading and no longer match the expected byte.
    incoming[0] = 0x03;  // a valid length
    // The lengths must rise. SetHero does not clear the last four name bytes, so the 9-byte file
    // leaves its own there; the longer files that follow write the same values again, but a
    // shorter one would find them in place of zeros.
    for (size_t length : {0, 1, 5, 9, 10, 11, 24, 28, 29, 40}) {
        SCOPED_TRACE(testing::Message() << length << " bytes");
        SetHero();
        Bytes expected = HeroFile;
        // At length 10 the file ends inside XStart: the low byte becomes A9 and the high byte
        // stays 0.
        for (size_t i = 0; i < length && i < expected.size(); ++i) expected[i] = incoming[i];
        LoadImage(Bytes(incoming.begin(), incoming.begin() + static_cast<long>(length)));
        EXPECT_EQ(RecordImage(), expected);
    }
}

// Loading ignores the 71 extra bytes, and saving must also drop them from the file instead of
// overwriting only its start.
TEST_F(SettingsFileTest, LongerFileIsRewrittenAsTwentyNineBytes) {
    Bytes longer = HeroFile;
    longer.resize(100, 0x55);
    WriteWholeFile(SettingsFileName, longer);
    LoadSettings();
    SaveSettings();
    EXPECT_EQ(ReadWholeFile(SettingsFileName), HeroFile);
}

// Loading without a file neither clears the record nor creates the file.
TEST_F(SettingsFileTest, MissingFileLeavesTheRecord) {
    SetHero();
    LoadSettings();
    EXPECT_EQ(RecordImage(), HeroFile);
    EXPECT_FALSE(FileIsThere(SettingsFileName));
}

TEST_F(SettingsFileTest, ReadOnlyFileIsNeitherLoadedNorReplaced) {
    // Differs from HeroFile in one byte, so the last check can tell the old contents from a save
    // that went through.
    Bytes stored = HeroFile;
    stored[13] = 0x40;  // XSize 64
    WriteWholeFile(SettingsFileName, stored);
    chmod(SettingsFileName, 0444);

    EXPECT_EQ(RunScripted(LoadSettings), -1);  // silently, without a stop
    // The file could be read, but one that cannot be written is not loaded either, so the record
    // stays as SetUp cleared it.
    EXPECT_EQ(RecordImage(), Bytes(29, 0));

    SetHero();
    EXPECT_EQ(RunScripted(SaveSettings), -1);
    EXPECT_EQ(ReadWholeFile(SettingsFileName), stored);
}

// Saving goes to the file that was found, whatever its case, so no second file appears beside it.
// Byte 0 is the length of "XY".
TEST_F(SettingsFileTest, FileNameIsMatchedWithoutCase) {
    WriteWholeFile("MAKE_TVR.CFG", HeroFile);
    LoadSettings();
    EXPECT_EQ(FileName(), "HERO");
    SetFileName("XY");
    SaveSettings();
    EXPECT_FALSE(FileIsThere(SettingsFileName));  // rewritten under its own spelling
    EXPECT_EQ(ReadWholeFile("MAKE_TVR.CFG")[0], 2);
}

TEST_F(SettingsFileTest, ShorterNameKeepsTheStaleBytesOfTheLongerOne) {
    SetFileName("ABCDEFGH");
    SaveSettings();
    LoadSettings();
    SetFileName("XY");
    EXPECT_EQ(FileName(), "XY");
    SaveSettings();
    Bytes saved = ReadWholeFile(SettingsFileName);
    ASSERT_EQ(saved.size(), 29u);
    // Only the length and the first two characters change; 43 to 48 are the old C to H.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 9), (Bytes{0x02, 0x58, 0x59, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48}));
}

// A switch byte is kept as loaded and not normalised to 0 or 1. Offsets 25 and 26 follow the
// name's 9 bytes and the 16 bytes of words.
TEST_F(SettingsFileTest, SwitchValueTwoIsKept) {
    Bytes image = HeroFile;
    image[25] = 2;
    image[26] = 0x80;
    LoadImage(image);
    EXPECT_NE(ConversionSettings.EnableAllHeader, 0);
    SaveSettings();
    EXPECT_EQ(ReadWholeFile(SettingsFileName), image);
}

TEST_F(SettingsFileTest, StoredNameLengthAboveEightIsCutToEight) {
    Bytes image = HeroFile;
    image[0] = 200;
    std::memcpy(image.data() + 1, "ABCDEFGH", 8);
    LoadImage(image);
    // Loading corrects the length in the record itself, not just in what FileName returns.
    EXPECT_EQ(ConversionSettings.FileNameLength, 8);
    EXPECT_EQ(FileName(), "ABCDEFGH");
    EXPECT_EQ(ConversionSettings.XSize, 32);  // the words after the name are read as words

    // Set past the loader, so here FileName has to limit the length by itself.
    ConversionSettings.FileNameLength = 255;  // however it got there
    EXPECT_EQ(FileName(), "ABCDEFGH");
}

TEST_F(SettingsFileTest, SetFileNameKeepsTheFirstEightCharacters) {
    SetFileName("LONGERNAME");
    EXPECT_EQ(FileName(), "LONGERNA");
    SetFileName("");
    EXPECT_EQ(FileName(), "");
    // An empty name only sets the length to 0; the characters of the previous name remain.
    EXPECT_EQ(ConversionSettings.FileNameChars[0], 'L');
}

}  // namespace
