#include "browser_keys.h"

#include <array>
#include <utility>

namespace {

NamedKey NamedKeyOf(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, NamedKey>, 11> Names{{
        {"ArrowUp", NamedKey::Up},
        {"ArrowDown", NamedKey::Down},
        {"ArrowLeft", NamedKey::Left},
        {"ArrowRight", NamedKey::Right},
        {"Home", NamedKey::Home},
        {"End", NamedKey::End},
        {"PageUp", NamedKey::PageUp},
        {"PageDown", NamedKey::PageDown},
        {"Insert", NamedKey::Insert},
        {"Delete", NamedKey::Delete},
        {"Backspace", NamedKey::Backspace},
    }};
    for (const auto& [name, named] : Names)
        if (key == name) return named;
    // F1 to F12.
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        int number = 0;
        for (char c : key.substr(1)) {
            if (c < '0' || c > '9') return NamedKey::None;
            number = number * 10 + (c - '0');
        }
        if (number >= 1 && number <= 12)
            return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + number - 1);
    }
    return NamedKey::None;
}

// The one character a printable key name holds (UTF-8); 0 for a name of
// several characters ("Shift", "Unidentified").
char32_t SingleCharacter(std::string_view key) {
    if (key.empty()) return 0;
    auto lead = static_cast<unsigned char>(key[0]);
    size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || key.size() != length) return 0;
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        auto next = static_cast<unsigned char>(key[i]);
        if ((next & 0xC0) != 0x80) return 0;
        value = value << 6 | (next & 0x3F);
    }
    return value;
}

}  // namespace

bool DecodeBrowserKey(std::string_view key, bool ctrl, bool alt, bool shift, PcKeyEvent& out) {
    // Enter is the main keyboard's: a carriage return.
    if (key == "Enter") return PcKeyForCharacter(13, out);
    if (key == "Escape") return PcKeyForCharacter(27, out);
    if (key == "Tab") return shift ? PcKeyForNamed(NamedKey::BackTab, out) : PcKeyForCharacter(9, out);
    NamedKey named = NamedKeyOf(key);
    if (named != NamedKey::None) return PcKeyForNamed(named, out);
    char32_t c = SingleCharacter(key);
    if (c == 0) return false;
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Ctrl with a letter is its control character; Ctrl-C is Ctrl-Break, as
    // in the terminal.
    if (ctrl && !alt) return letter && PcKeyForCharacter((c | 0x20) - 'a' + 1, out);
    if (alt && !ctrl) return PcAltKey(c, out);
    // Ctrl and Alt together are AltGr on many layouts: the key types.
    if (c < 0x20 || c == 0x7F) return false;
    return PcKeyForCharacter(c, out);
}
