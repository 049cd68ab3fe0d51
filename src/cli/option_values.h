// What every subcommand's options share: numbers read as the menu reads
// them (decimal, or hexadecimal after "$", with an optional sign), and file
// names that must name something.
#pragma once
#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

// A number within low..high, refused where the menu would cut it to its
// field. A hexadecimal value is the field's bit pattern (hexMaximum: FFFFh
// for a 16-bit field, FFh for a byte): $FFFF is -1 in a 16-bit field, as in
// the menu. why says what is wrong.
bool ReadSettingNumber(const std::string& text, int32_t low, int32_t high, uint32_t hexMaximum, int32_t& value,
                       std::string& why);

// For an integer option of CLI11: its text read as above (within the
// 16-bit range) and handed on in decimal, so "$10" is 16; checks of range
// come after it.
CLI::Validator MenuNumber();

// For a file option: an empty name is a usage error, not "no file".
CLI::Validator NonEmptyFile();
