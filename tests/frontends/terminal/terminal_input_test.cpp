// The terminal front end's pure parts: code page 437 against Unicode, and
// terminal input decoded into BIOS keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/cp437.h"
#include "frontends/terminal/terminal_keys.h"

namespace {

TEST(TerminalCp437, EveryCodeTypedAsItsGlyphGivesTheCodeBack) {
    // Code 0 is left out because it shows as a space, which reads back as 32.
    for (int code = 1; code < 256; ++code) {
        char32_t glyph = Cp437Glyph(static_cast<uint8_t>(code));
        EXPECT_EQ(Cp437Code(glyph), code) << "code " << code << " glyph U+" << std::hex << static_cast<uint32_t>(glyph);
    }
    EXPECT_EQ(Cp437Glyph(0), static_cast<char32_t>(' '));
    EXPECT_EQ(Cp437Code(U'\u20ac'), -1);   // euro sign
    EXPECT_EQ(Cp437Code(U'\u03b2'), 225);  // beta, the usual look-alike of sharp s
}

TEST(TerminalCp437, StandInsKeepTheShapeOfLinesWithoutUnicode) {
    // LineDrawing is the character that a terminal's alternate character set draws as the shape, 0
    // when there is none; Ascii serves where that set can't be used.
    struct Case {
        int Code;
        char LineDrawing, Ascii;
    };
    const Case cases[] = {
        {196, 'q', '-'}, {205, 'q', '='}, {179, 'x', '|'},  {186, 'x', '|'}, {218, 'l', '+'}, {201, 'l', '+'},
        {191, 'k', '+'}, {187, 'k', '+'}, {192, 'm', '+'},  {200, 'm', '+'}, {217, 'j', '+'}, {188, 'j', '+'},
        {195, 't', '+'}, {204, 't', '+'}, {180, 'u', '+'},  {185, 'u', '+'}, {194, 'w', '+'}, {203, 'w', '+'},
        {193, 'v', '+'}, {202, 'v', '+'}, {197, 'n', '+'},  {206, 'n', '+'}, {176, 'a', '.'}, {178, 'a', '#'},
        {219, '0', '#'}, {248, 'f', 'o'}, {130, '\0', 'e'}, {16, '+', '>'},  {27, ',', '<'},  {'A', '\0', 'A'},
    };
    for (const Case& c : cases) {
        Cp437Fallback fallback = Cp437FallbackFor(static_cast<uint8_t>(c.Code));
        EXPECT_EQ(fallback.LineDrawing, c.LineDrawing) << "code " << c.Code;
        EXPECT_EQ(fallback.Ascii, c.Ascii) << "code " << c.Code;
    }
    const std::string lineDrawing = "`afgjklmnqtuvwxyz{}~0+,-.";
    for (int code = 0; code < 256; ++code) {
        Cp437Fallback fallback = Cp437FallbackFor(static_cast<uint8_t>(code));
        EXPECT_TRUE(fallback.Ascii >= ' ' && fallback.Ascii <= '~') << "code " << code;
        EXPECT_TRUE(fallback.LineDrawing == '\0' || lineDrawing.find(fallback.LineDrawing) != std::string::npos)
            << "code " << code;
    }
}

TerminalInput Named(NamedKey key) { return TerminalInput{true, key, 0}; }
TerminalInput Char(char32_t c) { return TerminalInput{false, NamedKey::None, c}; }

// Character, then scan code, both in decimal: Alt-x reads 0/45.
std::string Describe(const PcKeyEvent& event) {
    if (event.Type == PcKeyEvent::Break) return "break";
    return std::to_string(event.Character) + "/" + std::to_string(event.ScanCode);
}

// Decodes inputs as one batch followed by a pause in the input.
std::string Decode(const std::vector<TerminalInput>& inputs) {
    // One decoder serves the whole batch, since it holds an Esc back until the next input tells
    // whether it meant Alt.
    KeyDecoder decoder;
    std::string result;
    // One input can give two keys, the Esc held back and the key itself, as when Up follows Esc.
    // The next call reuses the array, so add turns the events into text at once.
    PcKeyEvent events[2];
    auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            if (!result.empty()) result += ' ';
            result += Describe(events[i]);
        }
    };
    for (const TerminalInput& input : inputs) add(DecodeTerminalInput(decoder, input, events));
    // The pause releases an Esc still held; without this call a lone Esc would give nothing.
    add(FinishTerminalInput(decoder, events));
    return result;
}

TEST(TerminalKeys, NamedKeysGiveCharacterZeroAndTheirScanCode) {
    // Enter and Backspace are the two here that carry a character. F11 and F12 don't follow on
    // from F10: 68, then 133 and 134.
    const std::pair<NamedKey, const char*> cases[] = {
        {NamedKey::Up, "0/72"},        {NamedKey::Down, "0/80"},     {NamedKey::Left, "0/75"},
        {NamedKey::Right, "0/77"},     {NamedKey::Home, "0/71"},     {NamedKey::End, "0/79"},
        {NamedKey::PageUp, "0/73"},    {NamedKey::PageDown, "0/81"}, {NamedKey::Insert, "0/82"},
        {NamedKey::Delete, "0/83"},    {NamedKey::F1, "0/59"},       {NamedKey::F2, "0/60"},
        {NamedKey::F9, "0/67"},        {NamedKey::F10, "0/68"},      {NamedKey::F11, "0/133"},
        {NamedKey::F12, "0/134"},      {NamedKey::BackTab, "0/15"},  {NamedKey::Enter, "13/28"},
        {NamedKey::Backspace, "8/14"}, {NamedKey::None, ""},
    };
    for (auto [key, expected] : cases) EXPECT_EQ(Decode({Named(key)}), expected) << static_cast<int>(key);
}

TEST(TerminalKeys, CharactersGiveTheirCodeAndKey) {
    // A control character keeps its own code with the scan code of its letter: Ctrl-Z is 26/44
    // beside Z's 90/44. U+00E9 gives its code page code, 130, and scan code 0. U+0085 gives
    // nothing, so a Unicode value must not pass for a code page byte.
    const std::pair<char32_t, const char*> cases[] = {
        {'a', "97/30"},  {'Z', "90/44"},    {'1', "49/2"},    {'0', "48/11"},  {' ', "32/57"}, {'!', "33/2"},
        {'~', "126/41"}, {'/', "47/53"},    {13, "13/28"},    {10, "13/28"},   {9, "9/15"},    {8, "8/14"},
        {127, "8/14"},   {1, "1/30"},       {26, "26/44"},    {0, "0/3"},      {3, "break"},   {0xE9, "130/0"},
        {0xC7, "128/0"}, {0x2591, "176/0"}, {0x263A, "1/0"},  {0xA0, "255/0"}, {0x20AC, ""},   {0x85, ""},
        {0xFFFD, ""},    {0x10FFFF, ""},    {0x7FFFFFFF, ""},
    };
    for (auto [c, expected] : cases)
        EXPECT_EQ(Decode({Char(c)}), expected) << "U+" << std::hex << static_cast<uint32_t>(c);
}

TEST(TerminalKeys, EscIsAloneUnlessACharacterFollowsAtOnce) {
    struct Case {
        const char* Name;
        std::vector<TerminalInput> Inputs;
        const char* Expected;
    };
    // Alt gives character 0 and the letter's scan code, so x and X are both 0/45, but digits have
    // codes of their own: Alt-1 is 120 where 1 is 2. Space, Ctrl-C and e acute form no Alt key, so
    // the Esc goes out ahead of them.
    const Case cases[] = {
        {"lone Esc", {Char(27)}, "27/1"},
        {"Alt-x", {Char(27), Char('x')}, "0/45"},
        {"Alt-X", {Char(27), Char('X')}, "0/45"},
        {"Alt-1", {Char(27), Char('1')}, "0/120"},
        {"Alt-0", {Char(27), Char('0')}, "0/129"},
        {"Alt-=", {Char(27), Char('=')}, "0/131"},
        {"Esc Esc", {Char(27), Char(27)}, "27/1 27/1"},
        {"Esc then Up", {Char(27), Named(NamedKey::Up)}, "27/1 0/72"},
        {"Esc then space", {Char(27), Char(' ')}, "27/1 32/57"},
        {"Esc then Ctrl-C", {Char(27), Char(3)}, "27/1 break"},
        {"Esc then e acute", {Char(27), Char(0xE9)}, "27/1 130/0"},
        {"Esc then an unknown key", {Char(27), Named(NamedKey::None)}, "27/1"},
        {"letter then Esc", {Char('a'), Char(27)}, "97/30 27/1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.Inputs), c.Expected) << c.Name;
}

}  // namespace
