// Scripted sessions of the settings screen: keys in, screen and file out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "program/settings/settings_file.h"

// Key scripts are strings of character codes; a 0 byte is followed by the
// scan code of an extended key.
inline const std::string Enter = "\r";
inline const std::string Esc = "\x1b";
inline const std::string Backspace = "\b";
inline const std::string Up{'\0', 72};
inline const std::string Down{'\0', 80};
inline const std::string Left{'\0', 75};
inline const std::string Right{'\0', 77};
inline const std::string F1{'\0', 59};
inline const std::string Delete{'\0', 83};

std::string Times(int count, const std::string& keys);
void ScriptKeys(const std::string& keys);

// A fresh machine with the text kit started and the settings all zero.
void PowerOnForSettings();
// RunSettingsScreen under the scripted front end: the exit code, or -1 when
// it returned.
int RunSettingsSession();

// The 29 bytes of "make_tvr.cfg" for a record, laid out independently of
// the code under test.
std::vector<uint8_t> FileImage(const ConversionSettingsRecord& record);
ConversionSettingsRecord MakeRecord(const std::string& nameBytes, uint8_t nameLength);

// "17*3 3F 18*2" -> "17 17 17 3F 18 18", the form ScreenAttributes gives.
std::string Runs(const std::string& pattern);

// Compares rows firstRow.. of cells, columns first..last, with expected text
// and attribute rows.
void ExpectGrid(const uint8_t* cells, int firstRow, int first, int last, const std::vector<std::string>& text,
                const std::vector<std::string>& attributes);
