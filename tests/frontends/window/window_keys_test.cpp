// SDL's key reports as PC keys: the same (character, scan code) pairs the
// terminal front end gives for the same keys.
#include "frontends/window/window_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the key report that the tests hand to DecodeWindowKey. The struct starts zeroed, so
// fields not set here are the same in each case.
SDL_Keysym Sym(SDL_Scancode scancode, SDL_Keycode sym = SDLK_UNKNOWN, Uint16 mod = KMOD_NONE) {
    SDL_Keysym key{};
    key.scancode = scancode;
    // The macro only sets bit 30 on the scan code, which is SDL's keycode for keys without a
    // character, such as SDLK_UP. Keys whose keycode is a character, such as SDLK_RETURN or
    // SDLK_a, need sym passed in. Passing it also mimics a layout: the W key with SDLK_z.
    key.sym = sym == SDLK_UNKNOWN ? SDL_SCANCODE_TO_KEYCODE(scancode) : sym;
    key.mod = mod;
    return key;
}

// Turns an event into text so that a mismatch prints readable numbers: Enter gives "13/28". A
// Break returns before the numbers, so its character and scan code go unchecked.
std::string Describe(const PcKeyEvent& key) {
    if (key.Type == PcKeyEvent::Break) return "break";
    return std::to_string(key.Character) + "/" + std::to_string(key.ScanCode);
}

}  // namespace

TEST(WindowKeys, KeyPressesGiveThePcKeys) {
    const struct {
        const char* What;
        SDL_Keysym Key;
        std::string Expected;  // "" for no PC key
    } cases[] = {
        {"Up", Sym(SDL_SCANCODE_UP), "0/72"},
        {"Down", Sym(SDL_SCANCODE_DOWN), "0/80"},
        {"Left", Sym(SDL_SCANCODE_LEFT), "0/75"},
        {"Right", Sym(SDL_SCANCODE_RIGHT), "0/77"},
        {"Home", Sym(SDL_SCANCODE_HOME), "0/71"},
        {"End", Sym(SDL_SCANCODE_END), "0/79"},
        {"PgUp", Sym(SDL_SCANCODE_PAGEUP), "0/73"},
        {"PgDn", Sym(SDL_SCANCODE_PAGEDOWN), "0/81"},
        {"Ins", Sym(SDL_SCANCODE_INSERT), "0/82"},
        {"Del", Sym(SDL_SCANCODE_DELETE), "0/83"},
        {"F1", Sym(SDL_SCANCODE_F1), "0/59"},
        {"F10", Sym(SDL_SCANCODE_F10), "0/68"},
        {"F12", Sym(SDL_SCANCODE_F12), "0/134"},
        {"Enter", Sym(SDL_SCANCODE_RETURN, SDLK_RETURN), "13/28"},
        {"keypad Enter", Sym(SDL_SCANCODE_KP_ENTER), "13/28"},
        {"Esc", Sym(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), "27/1"},
        {"Backspace", Sym(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), "8/14"},
        {"Tab", Sym(SDL_SCANCODE_TAB, SDLK_TAB), "9/15"},
        {"Shift+Tab", Sym(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT), "0/15"},
        {"Ctrl+C", Sym(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), "break"},
        {"Ctrl+A", Sym(SDL_SCANCODE_A, SDLK_a, KMOD_RCTRL), "1/30"},
        {"Ctrl+Z on a French layout (the W key)", Sym(SDL_SCANCODE_W, SDLK_z, KMOD_LCTRL), "26/44"},
        {"Alt+X", Sym(SDL_SCANCODE_X, SDLK_x, KMOD_LALT), "0/45"},
        {"Alt+1", Sym(SDL_SCANCODE_1, SDLK_1, KMOD_LALT), "0/120"},
        {"keypad 8, Num Lock off", Sym(SDL_SCANCODE_KP_8), "0/72"},
        {"keypad . , Num Lock off", Sym(SDL_SCANCODE_KP_PERIOD), "0/83"},
        {"keypad 8, Num Lock on: typed as text", Sym(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), ""},
        {"a letter: typed as text", Sym(SDL_SCANCODE_A, SDLK_a), ""},
        {"AltGr+Q: typed as text", Sym(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT), ""},
        {"Shift alone", Sym(SDL_SCANCODE_LSHIFT), ""},
    };
    for (const auto& c : cases) {
        // Zeroed anew for each case, so values left from the case before cannot satisfy this one.
        PcKeyEvent key{};
        WindowKeyAction action = DecodeWindowKey(c.Key, key);
        if (c.Expected.empty()) {
            EXPECT_EQ(action, WindowKeyAction::None) << c.What;
        } else {
            // ASSERT, because key means something only after PcKey; a wrong action here ends the
            // test and skips the remaining cases.
            ASSERT_EQ(action, WindowKeyAction::PcKey) << c.What;
            EXPECT_EQ(Describe(key), c.Expected) << c.What;
        }
    }
}

// Right Alt counts as Alt with Enter, although with Q in the table above it leaves the key to text
// input.
TEST(WindowKeys, AltEnterAndF11SwitchFullScreen) {
    PcKeyEvent key{};
    EXPECT_EQ(DecodeWindowKey(Sym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), key),
              WindowKeyAction::ToggleFullScreen);
    EXPECT_EQ(DecodeWindowKey(Sym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT), key),
              WindowKeyAction::ToggleFullScreen);
    EXPECT_EQ(DecodeWindowKey(Sym(SDL_SCANCODE_F11), key), WindowKeyAction::ToggleFullScreen);
}

// Input is UTF-8, and one string may give several keys in order. C3 A9 is U+00E9, code 130 in code
// page 437, expected with scan code 0.
TEST(WindowKeys, TextGivesCodePage437Codes) {
    const struct {
        // A hex escape runs on through hex digits, so "\xFFq" works only because q is not one.
        const char* Text;
        std::vector<std::string> Expected;
    } cases[] = {
        {"a", {"97/30"}},
        {"Z~ ", {"90/44", "126/41", "32/57"}},
        {"$1F", {"36/5", "49/2", "70/33"}},
        {"\xC3\xA9", {"130/0"}},      // e acute
        {"\xE2\x95\x94", {"201/0"}},  // double frame corner
        {"\xE2\x82\xAC", {}},         // the euro sign: none on the PC
        {"\xC3", {}},                 // cut short
        {"\xFFq", {"113/16"}},        // a stray byte is dropped, not what follows
        {"\x7F", {}},
    };
    for (const auto& c : cases) {
        // A new list per text, so the comparison sees this text's keys alone.
        std::vector<PcKeyEvent> keys;
        DecodeWindowText(c.Text, keys);
        std::vector<std::string> described;
        for (const PcKeyEvent& key : keys) described.push_back(Describe(key));
        // Comparing whole lists checks count and order too; an empty list means no key at all.
        EXPECT_EQ(described, c.Expected) << c.Text;
    }
}
