#include "program/settings/field_editor.h"

#include "pc/machine/text_memory.h"
#include "pc/runtime/console.h"
#include "program/textui/key_codes.h"
#include "program/textui/screen.h"

namespace {

constexpr uint8_t LeftMarker = 17;   // left-pointing pointer
constexpr uint8_t RightMarker = 16;  // right-pointing pointer
constexpr uint8_t MarkerColor = 10;
constexpr uint8_t FieldColor = 14;
constexpr uint8_t Blank = 32;

constexpr size_t TextCapacity = 255;
constexpr int16_t NumberFieldLength = 8;

bool OnScreen(int column, int row) { return column >= 1 && column <= TextColumns && row >= 1 && row <= TextRows; }

// PutCell takes bytes: a position beyond a byte would wrap back onto the
// screen, so cells off the screen are dropped here first.
void FieldCell(int column, int row, uint8_t character) {
    if (OnScreen(column, row)) PutCell(static_cast<uint8_t>(column), static_cast<uint8_t>(row), character);
}

void DrawField(int column, int row, int maximumLength, const std::string& text) {
    for (int i = 1; i <= maximumLength; ++i) {
        int at = column + i - 1;
        if (at > TextColumns) break;  // the rest is off the screen anyway
        auto character = i <= static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i - 1]) : Blank;
        FieldCell(at, row, character);
    }
}

// Printable ASCII: what a file name or a number is typed with.
bool IsTypedCharacter(uint8_t code) { return code >= 32 && code <= 126; }

int DecimalDigit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string EditField(int16_t column, int16_t row, int16_t maximumLength) {
    SetTextColor(MarkerColor);
    FieldCell(column + maximumLength, row, RightMarker);
    FieldCell(column - 1, row, LeftMarker);

    SetTextColor(FieldColor);
    DrawField(column, row, maximumLength, "");

    ShowCursor();
    SetCursorPos(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
    GotoXY(column, row);
    // The visible cursor moves with the console's output.
    ConsoleWrite("");

    std::string text;
    bool ended = false, escaped = false;
    // Tested before every key, so a full field ends the entry at once.
    while (static_cast<int>(text.size()) < maximumLength && !ended) {
        // An extended key is told from a character by its leading 0, so
        // that "K" (75, the scan code of Left) is a letter like any other.
        KeyPress key = ReadKeyPress();
        if (key.Extended ? key.Code == LeftScanCode : key.Code == BackspaceKey) {
            if (!text.empty()) text.pop_back();
        } else if (!key.Extended && (key.Code == EnterKey || key.Code == EscKey)) {
            ended = true;
            escaped = key.Code == EscKey;
        } else if (!key.Extended && IsTypedCharacter(key.Code)) {
            if (text.size() < TextCapacity) text += static_cast<char>(key.Code);
        }
        // Every other key (an extended one, a control character) is ignored.
        GotoXY(column + static_cast<int>(text.size()), row);
        DrawField(column, row, maximumLength, text);
    }
    if (escaped) text.clear();

    HideCursor();
    FieldCell(column + maximumLength, row, Blank);
    FieldCell(column - 1, row, Blank);
    return text;
}

int32_t ConvertNumber(const std::string& text, bool& ok) {
    ok = false;
    size_t at = 0;
    size_t size = text.size();
    while (at < size && text[at] == ' ') ++at;
    bool negative = false;
    if (at < size && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }

    if (at < size && text[at] == '$') {
        ++at;
        size_t first = at;
        uint32_t value = 0;
        for (; at < size && HexDigit(text[at]) >= 0; ++at)
            value = value * 16 + static_cast<uint32_t>(HexDigit(text[at]));
        if (at == first || at != size) return 0;
        ok = true;
        return static_cast<int32_t>(negative ? 0u - value : value);
    }

    size_t first = at;
    const uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    uint64_t value = 0;
    for (; at < size && DecimalDigit(text[at]) >= 0; ++at) {
        value = value * 10 + static_cast<uint64_t>(DecimalDigit(text[at]));
        if (value > limit) return 0;
    }
    if (at == first || at != size) return 0;
    ok = true;
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
}

int16_t NumberEntryValue(const std::string& text) {
    bool ok = false;
    int32_t value = ConvertNumber(text, ok);
    if (!ok) return NoEntryValue;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
}

int16_t EditNumber(const TextWindow& window, int16_t item) {
    return NumberEntryValue(
        EditField(static_cast<int16_t>(window.X1 + 3), static_cast<int16_t>(window.Y1 + item), NumberFieldLength));
}
