// The field editor's number conversion over arbitrary text, and the number
// entry over arbitrary keys. A text is a number exactly when it is blanks,
// an optional sign and then decimal digits or "$" and hexadecimal digits, and
// a decimal one fits the signed 32-bit range; a hexadecimal one keeps the low
// 32 bits of its value (its last eight digits).
#include <cstdlib>
#include <string>

#include "program/program_reset.h"
#include "fuzz_support.h"
#include "frontends/scripted/scripted.h"
#include "program/settings/field_editor.h"
#include "program/textui/screen.h"
#include "program/textui/window.h"

namespace {

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The value the text stands for, by another road than the converter's.
bool Expected(const std::string& text, int32_t& value) {
    size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) return false;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
    bool hex = at < text.size() && text[at] == '$';
    if (hex) ++at;
    std::string digits = text.substr(at);
    if (digits.empty()) return false;
    for (char c : digits)
        if (!(hex ? IsHex(c) : IsDecimal(c))) return false;
    if (hex) {
        std::string low = digits.size() > 8 ? digits.substr(digits.size() - 8) : digits;
        uint32_t magnitude = static_cast<uint32_t>(std::strtoul(low.c_str(), nullptr, 16));
        value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
        return true;
    }
    size_t nonZero = digits.find_first_not_of('0');
    std::string significant = nonZero == std::string::npos ? "0" : digits.substr(nonZero);
    if (significant.size() > 10) return false;
    long long magnitude = std::strtoll(significant.c_str(), nullptr, 10);
    long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
    value = static_cast<int32_t>(signedValue);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size < 255 ? size : 255);

    bool ok = false;
    int32_t value = ConvertNumber(text, ok);
    int32_t expected = 0;
    bool expectedOk = Expected(text, expected);
    FUZZ_CHECK(ok == expectedOk);
    if (ok) FUZZ_CHECK(value == expected);
    int16_t entry = NumberEntryValue(text);
    FUZZ_CHECK(entry ==
               (ok ? static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value))) : NoEntryValue));

    // The same bytes typed into a settings item's number field, Enter last.
    if (size == 0) return 0;
    ScriptedPowerOn();
    ResetProgram();
    StartTextKit();
    TextWindow window{};
    InitWindow(23, 6, 56, 23, 7, 1, 16, window);
    window.X1 = static_cast<uint8_t>(window.X1 + 20);
    auto item = static_cast<int16_t>(2 + data[0] % 13);
    bool plain = true;
    for (size_t i = 1; i < size; ++i) {
        uint8_t key = data[i];
        ScriptKey(key);
        plain = plain && key >= 32 && key <= 126;
    }
    ScriptKey(13);
    int16_t typed = 0;
    try {
        FUZZ_CHECK(RunScripted([&] { typed = EditNumber(window, item); }) == -1);
    } catch (const ScriptExhausted&) {
        return 0;  // an extended key took the Enter as its scan code
    }
    // Typed characters only: the entry is the first eight keys, or all of them.
    if (plain) {
        std::string keys(reinterpret_cast<const char*>(data + 1), size - 1 < 8 ? size - 1 : 8);
        FUZZ_CHECK(typed == NumberEntryValue(keys));
    }
    return 0;
}
