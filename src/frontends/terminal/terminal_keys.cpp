/*
 * Turns each report of the terminal library into zero, one or two PC key events. An Esc is not
 * delivered at once: it waits in the caller's KeyDecoder until the next report shows whether it
 * began an Alt combination. When the input pauses, the caller has to run FinishTerminalInput, or a
 * last Esc stays held. NamedKeyFromCurses is a separate step that maps ncurses key codes to the
 * names a Named report carries.
 */
#include "terminal_keys.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace {

constexpr uint8_t EscapeScanCode = 1;

PcKeyEvent Key(uint8_t character, uint8_t scanCode) { return PcKeyEvent{PcKeyEvent::Key, character, scanCode}; }

}  // namespace

int DecodeTerminalInput(KeyDecoder& decoder, const TerminalInput& input, PcKeyEvent out[2]) {
    int count = 0;
    if (decoder.EscapePending) {
        decoder.EscapePending = false;
        // When no Alt key matches, the held Esc goes out first and the new report is decoded after
        // it: Esc then Up fills out[0] with Esc and out[1] with Up, hence room for two.
        if (!input.Named && PcAltKey(input.Character, out[0])) return 1;
        out[count++] = Key(27, EscapeScanCode);
    }
    if (input.Named) {
        if (PcKeyForNamed(input.Key, out[count])) ++count;
        return count;
    }
    if (input.Character == 27) {
        decoder.EscapePending = true;
        return count;
    }
    // A line feed is the Enter key typed ahead, before the program had the
    // terminal: the shell's line settings turned its carriage return into one.
    if (input.Character == '\n') {
        out[count++] = Key(13, 28);
        return count;
    }
    if (PcKeyForCharacter(input.Character, out[count])) ++count;
    return count;
}

int FinishTerminalInput(KeyDecoder& decoder, PcKeyEvent out[1]) {
    if (!decoder.EscapePending) return 0;
    decoder.EscapePending = false;
    out[0] = Key(27, EscapeScanCode);
    return 1;
}

NamedKey NamedKeyFromCurses(int keyCode) {
    switch (keyCode) {
        case KEY_UP:
            return NamedKey::Up;
        case KEY_DOWN:
            return NamedKey::Down;
        case KEY_LEFT:
            return NamedKey::Left;
        case KEY_RIGHT:
            return NamedKey::Right;
        case KEY_HOME:
        case KEY_A1:
        case KEY_FIND:
            return NamedKey::Home;
        case KEY_END:
        case KEY_C1:
        case KEY_SELECT:
            return NamedKey::End;
        case KEY_PPAGE:
        case KEY_A3:
            return NamedKey::PageUp;
        case KEY_NPAGE:
        case KEY_C3:
            return NamedKey::PageDown;
        case KEY_IC:
            return NamedKey::Insert;
        case KEY_DC:
            return NamedKey::Delete;
        case KEY_ENTER:
            return NamedKey::Enter;
        case KEY_BACKSPACE:
            return NamedKey::Backspace;
        case KEY_BTAB:
            return NamedKey::BackTab;
        default:
            break;
    }
    // Relies on F1 to F12 being consecutive in NamedKey, as KEY_F codes are: KEY_F(3) gives F1 +
    // 2.
    if (keyCode >= KEY_F(1) && keyCode <= KEY_F(12))
        return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (keyCode - KEY_F(1)));
    return NamedKey::None;
}
