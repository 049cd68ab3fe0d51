/*
 * Turns key strings into scripted input and builds the bytes and attribute rows that the settings
 * tests expect. A test calls PowerOnForSettings, queues its keys, runs the session, and then
 * compares the screen through ExpectGrid and the file through FileImage.
 */
#include "program/settings/session.h"
#include "program/program_reset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "frontends/scripted/scripted.h"
#include "program/settings/settings_screen.h"
#include "support/screen_grid.h"
#include "program/textui/screen.h"

std::string Times(int count, const std::string& keys) {
    std::string all;
    for (int i = 0; i < count; ++i) all += keys;
    return all;
}

// A 0 byte takes the next byte with it, so {0, 72} becomes one event. A 0 at the very end has no
// partner and goes in as an ordinary key.
void ScriptKeys(const std::string& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == '\0' && i + 1 < keys.size()) {
            ScriptExtendedKey(static_cast<uint8_t>(keys[++i]));
        } else {
            ScriptKey(static_cast<uint8_t>(keys[i]));
        }
    }
}

void PowerOnForSettings() {
    ScriptedPowerOn();
    ResetProgram();
    StartTextKit();
}

int RunSettingsSession() { return RunScripted(RunSettingsScreen); }

// 1 length byte, 8 characters, 8 words and 4 single bytes make 29; XStart begins at offset 9.
std::vector<uint8_t> FileImage(const ConversionSettingsRecord& r) {
    std::vector<uint8_t> bytes(SettingsFileSize);
    size_t at = 0;
    bytes[at++] = r.FileNameLength;
    for (uint8_t c : r.FileNameChars) bytes[at++] = c;
    for (int16_t n : {r.XStart, r.YStart, r.XSize, r.YSize, r.XCoord, r.YCoord, r.XNumber, r.YNumber}) {
        // Unsigned, so that the shift yields the plain high byte: -9999 is 0xD8F1 and is stored as
        // F1 D8.
        auto u = static_cast<uint16_t>(n);
        bytes[at++] = static_cast<uint8_t>(u & 0xFF);
        bytes[at++] = static_cast<uint8_t>(u >> 8);
    }
    for (uint8_t b : {r.EnableAllHeader, r.EnableHeader, r.TimeGap, r.WaitGap}) bytes[at++] = b;
    return bytes;
}

// The length is independent of the characters, so a record can carry stale ones: "HEROHERO" with 4
// reads as HERO. At most 8 bytes are copied, and a shorter name leaves zeros behind it.
ConversionSettingsRecord MakeRecord(const std::string& nameBytes, uint8_t nameLength) {
    ConversionSettingsRecord record{};
    record.FileNameLength = nameLength;
    std::memcpy(record.FileNameChars, nameBytes.data(), std::min<size_t>(nameBytes.size(), 8));
    return record;
}

std::string Runs(const std::string& pattern) {
    std::istringstream in(pattern);
    std::string piece, out;
    while (in >> piece) {
        int count = 1;
        size_t star = piece.find('*');
        if (star != std::string::npos) {
            count = std::stoi(piece.substr(star + 1));
            piece = piece.substr(0, star);
        }
        for (int i = 0; i < count; ++i) out += (out.empty() ? "" : " ") + piece;
    }
    return out;
}

void ExpectGrid(const uint8_t* cells, int firstRow, int first, int last, const std::vector<std::string>& text,
                const std::vector<std::string>& attributes) {
    for (size_t i = 0; i < text.size(); ++i) {
        int row = firstRow + static_cast<int>(i);
        SCOPED_TRACE("row " + std::to_string(row) + ", columns " + std::to_string(first) + "-" + std::to_string(last));
        EXPECT_EQ(CellsText(cells, row, first, last), text[i]);
        // Rows beyond the end of the attribute list are compared by text alone.
        if (i < attributes.size()) {
            EXPECT_EQ(CellsAttributes(cells, row, first, last), attributes[i]);
        }
    }
}
