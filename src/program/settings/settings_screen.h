// The title screen and the settings menu: the program's interactive front.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "program/textui/window.h"

inline constexpr int SettingsItemCount = 16;

// The menu's labels, 1-based (entry 0 unused): each setting's from the
// table of settings (SettingFields), items 10 and 15 separators, item 16
// the convert item.
extern const std::array<const char*, SettingsItemCount + 1> SettingsItemTable;

// The credits of the title screen. Their places on the screen are fixed, so
// are their lengths; the signature is drawn over the end of the contact line.
inline constexpr std::string_view StatusCredit = "make_tvr";
inline constexpr std::string_view CreditLine = "Sprite sheet to TVR animation tool";
inline constexpr std::string_view ContactLine = "         grab every frame";
inline constexpr std::string_view Signature = "frame";

static_assert(StatusCredit.size() == 8);
static_assert(CreditLine.size() == 34);
static_assert(ContactLine.size() == 25);
static_assert(ContactLine.substr(0, 9) == "         " && ContactLine[9] != ' ');
static_assert(Signature.size() == 5 && ContactLine.substr(20) == Signature);

// Loads the settings, shows the title screen until a key, then runs the
// settings menu. Returns once the user has chosen the convert item, with the
// settings saved; Esc ends the program with exit code 0 and saves nothing.
void RunSettingsScreen();

// Draws the value of one item (1-16) in the value column, greyed where the
// header switches make it unavailable; for item 12 that also makes its line
// unselectable.
void ShowSettingValue(TextWindow& window, int16_t item);
