// LoadSettings over arbitrary make_tvr.cfg contents. The record must come
// out as the first 29 bytes laid over the zero record (a stored name length
// above 8 reading as 8), and saving it must give those bytes back.
#include <cstring>

#include "program/program_reset.h"
#include "fuzz_support.h"
#include "frontends/scripted/scripted.h"
#include "program/settings/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchDirectory();
    ScriptedPowerOn();
    ResetProgram();
    WriteScratchFile(SettingsFileName, data, size);

    FUZZ_CHECK(RunScripted([] { LoadSettings(); }) == -1);

    uint8_t expected[SettingsFileSize] = {};
    size_t used = size < SettingsFileSize ? size : SettingsFileSize;
    std::memcpy(expected, data, used);
    if (expected[0] > FileNameCapacity) expected[0] = FileNameCapacity;

    const ConversionSettingsRecord& s = ConversionSettings;
    FUZZ_CHECK(s.FileNameLength == expected[0]);
    FUZZ_CHECK(std::memcmp(s.FileNameChars, expected + 1, FileNameCapacity) == 0);
    FUZZ_CHECK(FileName().size() == expected[0]);
    const int16_t numbers[] = {s.XStart, s.YStart, s.XSize, s.YSize, s.XCoord, s.YCoord, s.XNumber, s.YNumber};
    for (int i = 0; i < 8; ++i) {
        auto word = static_cast<uint16_t>(expected[9 + 2 * i] | (expected[10 + 2 * i] << 8));
        FUZZ_CHECK(static_cast<uint16_t>(numbers[i]) == word);
    }
    FUZZ_CHECK(s.EnableAllHeader == expected[25]);
    FUZZ_CHECK(s.EnableHeader == expected[26]);
    FUZZ_CHECK(s.TimeGap == expected[27]);
    FUZZ_CHECK(s.WaitGap == expected[28]);

    FUZZ_CHECK(RunScripted([] { SaveSettings(); }) == -1);
    std::string saved = ReadScratchFile(SettingsFileName);
    FUZZ_CHECK(saved.size() == SettingsFileSize);
    FUZZ_CHECK(std::memcmp(saved.data(), expected, SettingsFileSize) == 0);
    LeaveScratchDirectory();
    return 0;
}
