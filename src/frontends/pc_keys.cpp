/*
 * Turns named keys, typed characters and Alt combinations into the character and scan code pair
 * that goes to the BIOS. Printable ASCII and Ctrl or Alt with a letter find their scan code in one
 * table, indexed from the space. Arrows, function keys and Alt combinations carry character 0 and
 * are told apart by scan code alone. A function that returns false leaves out as it was.
 */
#include "frontends/pc_keys.h"

#include "frontends/cp437.h"

namespace {

constexpr uint8_t EscapeScanCode = 1;

// PC scan codes of the printable ASCII characters on a US keyboard (shifted
// characters share their key's code); 0 where there is no key.
constexpr uint8_t AsciiScanCodes[95] = {
    57, 2,  40, 4,  5,  6,  8,  40, 10, 11, 9,  13, 51, 12, 52, 53,  //  !"#$%&'()*+,-./
    11, 2,  3,  4,  5,  6,  7,  8,  9,  10, 39, 39, 51, 13, 52, 53,  // 0123456789:;<=>?
    3,  30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24,  // @ABCDEFGHIJKLMNO
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 26, 43, 27, 7,  12,  // PQRSTUVWXYZ[\]^_
    41, 30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24,  // `abcdefghijklmno
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 26, 43, 27, 41,      // pqrstuvwxyz{|}~
};

PcKeyEvent Key(uint8_t character, uint8_t scanCode) { return PcKeyEvent{PcKeyEvent::Key, character, scanCode}; }
PcKeyEvent Extended(uint8_t scanCode) { return Key(0, scanCode); }

}  // namespace

bool PcAltKey(char32_t c, PcKeyEvent& out) {
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if (c >= 'a' && c <= 'z') {
        // Alt-A and Alt-a both reach index 97 - 32 = 65, which holds scan code 30.
        out = Extended(AsciiScanCodes[c - ' ']);
        return true;
    }
    if (c >= '1' && c <= '9') {
        // Alt with a digit has codes of its own, not the digit key's: '1' gives 120 and '9' gives
        // 128; '0', '-' and '=' go on with 129 to 131.
        out = Extended(static_cast<uint8_t>(120 + (c - '1')));
        return true;
    }
    if (c == '0' || c == '-' || c == '=') {
        out = Extended(c == '0' ? 129 : c == '-' ? 130 : 131);
        return true;
    }
    return false;
}

bool PcKeyForNamed(NamedKey key, PcKeyEvent& out) {
    switch (key) {
        case NamedKey::Up:
            out = Extended(72);
            return true;
        case NamedKey::Down:
            out = Extended(80);
            return true;
        case NamedKey::Left:
            out = Extended(75);
            return true;
        case NamedKey::Right:
            out = Extended(77);
            return true;
        case NamedKey::Home:
            out = Extended(71);
            return true;
        case NamedKey::End:
            out = Extended(79);
            return true;
        case NamedKey::PageUp:
            out = Extended(73);
            return true;
        case NamedKey::PageDown:
            out = Extended(81);
            return true;
        case NamedKey::Insert:
            out = Extended(82);
            return true;
        case NamedKey::Delete:
            out = Extended(83);
            return true;
        case NamedKey::Enter:
            out = Key(13, 28);
            return true;
        case NamedKey::Backspace:
            out = Key(8, 14);
            return true;
        // Tab's scan code with character 0, which sets it apart from the plain Tab (9, 15).
        case NamedKey::BackTab:
            out = Extended(15);
            return true;
        case NamedKey::F11:
            out = Extended(133);
            return true;
        case NamedKey::F12:
            out = Extended(134);
            return true;
        case NamedKey::None:
            return false;
        default:
            break;
    }
    // F1 to F10 run from 59 to 68, which relies on their order in the enum. F11 and F12 do not
    // continue that run, so the switch handles them.
    if (key >= NamedKey::F1 && key <= NamedKey::F10) {
        out = Extended(static_cast<uint8_t>(59 + (static_cast<int>(key) - static_cast<int>(NamedKey::F1))));
        return true;
    }
    return false;
}

bool PcKeyForCharacter(char32_t c, PcKeyEvent& out) {
    // These must be caught before the range tests below: Backspace (8), for one, would otherwise
    // get the H key's scan code 35, as Ctrl-H. With 27 to 31 and 127 taken here too, the printable
    // range indexes the table from 0 to 94 only.
    switch (c) {
        case 0:
            out = Key(0, 3);
            return true;  // Ctrl-@
        case 3:
            // Not meant for the BIOS buffer: DeliverQueuedKeys looks for this type and calls
            // ConsoleBreak.
            out = PcKeyEvent{PcKeyEvent::Break, 0, 0};
            return true;
        case 8:
        case 127:
            out = Key(8, 14);
            return true;
        case 9:
            out = Key(9, 15);
            return true;
        case 13:
            out = Key(13, 28);
            return true;
        case 27:
            out = Key(27, EscapeScanCode);
            return true;
        case 28:
            out = Key(28, 43);
            return true;
        case 29:
            out = Key(29, 27);
            return true;
        case 30:
            out = Key(30, 7);
            return true;
        case 31:
            out = Key(31, 12);
            return true;
        default:
            break;
    }
    if (c < 27) {  // Ctrl with a letter: the letter's key
        // 1 is Ctrl-A with scan code 30, 26 is Ctrl-Z with scan code 44.
        out = Key(static_cast<uint8_t>(c), AsciiScanCodes['a' + (c - 1) - ' ']);
        return true;
    }
    if (c < 127) {
        out = Key(static_cast<uint8_t>(c), AsciiScanCodes[c - ' ']);
        return true;
    }
    // For example, U+00E9 becomes code 82h with scan code 0, since the table covers ASCII alone.
    int code = Cp437Code(c);
    if (code < 0) return false;
    out = Key(static_cast<uint8_t>(code), 0);
    return true;
}
