/*
 * Turns option text into checked values. ReadSettingNumber does the parsing and range work, and
 * MenuNumber wraps it as a CLI11 validator for 16-bit options. The validators report trouble as
 * text, where an empty string means accepted.
 */
#include "cli/option_values.h"

#include "program/settings/field_editor.h"

bool ReadSettingNumber(const std::string& text, int32_t low, int32_t high, uint32_t hexMaximum, int32_t& value,
                       std::string& why) {
    bool ok = false;
    int32_t number = ConvertNumber(text, ok);
    if (!ok) {
        why = "'" + text + "' is not a number (decimal, or hexadecimal after $)";
        return false;
    }
    size_t dollar = text.find('$');
    if (dollar != std::string::npos) {
        // ConvertNumber wraps a long hexadecimal number: count its digits.
        size_t first = text.find_first_not_of('0', dollar + 1);
        size_t digits = first == std::string::npos ? 0 : text.size() - first;
        bool negative = text.find('-') < dollar;
        uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
        // Eight digits are the most that fit 32 bits, so a longer number is refused even if its
        // wrapped value looks small. A minus is measured against low: with -32768, -$8000 passes
        // and -$8001 does not.
        bool fits = digits <= 8 && (negative ? magnitude <= static_cast<uint32_t>(-low) : magnitude <= hexMaximum);
        if (fits) {
            // The field's low bits, as the menu stores them.
            value = hexMaximum > 0xFF ? static_cast<int16_t>(static_cast<uint16_t>(number))
                                      : static_cast<int32_t>(static_cast<uint8_t>(number));
            return true;
        }
    } else if (number >= low && number <= high) {
        value = number;
        return true;
    }
    why = "'" + text + "' is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")";
    return false;
}

CLI::Validator MenuNumber() {
    return CLI::Validator(
        [](std::string& text) {
            int32_t value = 0;
            std::string why;
            if (!ReadSettingNumber(text, -32768, 32767, 0xFFFF, value, why)) return why;
            // The text is changed in place, which CLI11 passes on only when the validator is
            // attached with transform; check gives it a copy.
            text = std::to_string(value);
            return std::string();
        },
        "");
}

CLI::Validator NonEmptyFile() {
    return CLI::Validator(
        [](std::string& text) { return text.empty() ? std::string("an empty file name") : std::string(); }, "");
}
