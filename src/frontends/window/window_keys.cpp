/*
 * Turns SDL key presses and typed text into PC key events. A press is tried in order: full-screen
 * keys, Escape and Tab, keys named by position, then Ctrl or left Alt with a character. What
 * matches none of these gives None, and any character it makes is left to arrive as text input,
 * which DecodeWindowText reads as UTF-8. The caller relies on this split: a press given as a PC
 * key has its text dropped, so nothing is typed twice.
 */
#include "window_keys.h"

namespace {

// The first switch and the function keys ignore Num Lock; the keypad's digits and period act as
// navigation keys only while it is off.
NamedKey NamedKeyOf(SDL_Scancode code, bool numLock) {
    switch (code) {
        case SDL_SCANCODE_UP:
            return NamedKey::Up;
        case SDL_SCANCODE_DOWN:
            return NamedKey::Down;
        case SDL_SCANCODE_LEFT:
            return NamedKey::Left;
        case SDL_SCANCODE_RIGHT:
            return NamedKey::Right;
        case SDL_SCANCODE_HOME:
            return NamedKey::Home;
        case SDL_SCANCODE_END:
            return NamedKey::End;
        case SDL_SCANCODE_PAGEUP:
            return NamedKey::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return NamedKey::PageDown;
        case SDL_SCANCODE_INSERT:
            return NamedKey::Insert;
        case SDL_SCANCODE_DELETE:
            return NamedKey::Delete;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_RETURN2:
        case SDL_SCANCODE_KP_ENTER:
            return NamedKey::Enter;
        case SDL_SCANCODE_BACKSPACE:
            return NamedKey::Backspace;
        default:
            break;
    }
    // Counts on NamedKey listing F1 to F12 in a row, as SDL's scan codes do: F5 is four past F1 in
    // both.
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (code - SDL_SCANCODE_F1));
    if (numLock) return NamedKey::None;  // the keypad types digits, as text
    switch (code) {
        case SDL_SCANCODE_KP_8:
            return NamedKey::Up;
        case SDL_SCANCODE_KP_2:
            return NamedKey::Down;
        case SDL_SCANCODE_KP_4:
            return NamedKey::Left;
        case SDL_SCANCODE_KP_6:
            return NamedKey::Right;
        case SDL_SCANCODE_KP_7:
            return NamedKey::Home;
        case SDL_SCANCODE_KP_1:
            return NamedKey::End;
        case SDL_SCANCODE_KP_9:
            return NamedKey::PageUp;
        case SDL_SCANCODE_KP_3:
            return NamedKey::PageDown;
        case SDL_SCANCODE_KP_0:
            return NamedKey::Insert;
        case SDL_SCANCODE_KP_PERIOD:
            return NamedKey::Delete;
        default:
            return NamedKey::None;
    }
}

}  // namespace

WindowKeyAction DecodeWindowKey(const SDL_Keysym& key, PcKeyEvent& out) {
    bool alt = (key.mod & KMOD_LALT) != 0;  // right Alt is AltGr on many layouts: it types
    bool ctrl = (key.mod & KMOD_CTRL) != 0;
    bool shift = (key.mod & KMOD_SHIFT) != 0;
    // Tested before NamedKeyOf, which would give F11 as an ordinary function key and Alt+Enter as
    // plain Enter.
    if (key.scancode == SDL_SCANCODE_F11) return WindowKeyAction::ToggleFullScreen;
    if ((key.mod & KMOD_ALT) && (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER))
        return WindowKeyAction::ToggleFullScreen;

    switch (key.scancode) {
        case SDL_SCANCODE_ESCAPE:
            return PcKeyForCharacter(27, out) ? WindowKeyAction::PcKey : WindowKeyAction::None;
        case SDL_SCANCODE_TAB:
            if (shift) return PcKeyForNamed(NamedKey::BackTab, out) ? WindowKeyAction::PcKey : WindowKeyAction::None;
            return PcKeyForCharacter(9, out) ? WindowKeyAction::PcKey : WindowKeyAction::None;
        default:
            break;
    }
    NamedKey named = NamedKeyOf(key.scancode, (key.mod & KMOD_NUM) != 0);
    if (named != NamedKey::None) return PcKeyForNamed(named, out) ? WindowKeyAction::PcKey : WindowKeyAction::None;

    SDL_Keycode sym = key.sym;
    bool letter = sym >= SDLK_a && sym <= SDLK_z;
    if (ctrl && !alt && letter) {  // Ctrl-C is Ctrl-Break, as in the terminal
        // Letters count from 1, giving the ASCII control codes: C is 99 - 97 + 1 = 3.
        return PcKeyForCharacter(static_cast<char32_t>(sym - SDLK_a + 1), out) ? WindowKeyAction::PcKey
                                                                               : WindowKeyAction::None;
    }
    // Where PcAltKey has no key, the press falls through to None and its text may still be typed.
    if (alt && !ctrl && sym > 0 && sym < 128 && PcAltKey(static_cast<char32_t>(sym), out))
        return WindowKeyAction::PcKey;
    return WindowKeyAction::None;
}

void DecodeWindowText(const char* utf8, std::vector<PcKeyEvent>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        unsigned char lead = *p;
        // The lead byte's high bits give the sequence's length; 0 marks a stray continuation byte
        // or a lead of 0xF8 and up.
        int length = lead < 0x80             ? 1
                     : (lead & 0xE0) == 0xC0 ? 2
                     : (lead & 0xF0) == 0xE0 ? 3
                     : (lead & 0xF8) == 0xF0 ? 4
                                             : 0;
        // Keeps the lead's payload bits: for C3 A9 the mask is 0x7F >> 2 = 0x1F, leaving 3, and
        // the next byte makes 3 << 6 | 0x29 = 0xE9.
        char32_t value = length <= 1 ? lead : lead & (0x7F >> length);
        int taken = 1;
        // The closing zero is no continuation byte, so a sequence cut short stops here without
        // reading past the end.
        for (; taken < length && (p[taken] & 0xC0) == 0x80; ++taken) value = value << 6 | (p[taken] & 0x3F);
        p += taken;
        if (length == 0 || taken < length) continue;  // malformed: dropped
        PcKeyEvent key{};
        // Control characters come as key presses, not as text.
        if (value >= 0x20 && value != 0x7F && PcKeyForCharacter(value, key)) out.push_back(key);
    }
}
