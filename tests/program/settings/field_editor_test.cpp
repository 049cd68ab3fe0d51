/*
 * Checks the number conversion and the in-place field editor of the settings screen. The
 * conversion tests call their functions directly over tables of texts. The editor tests need a
 * fixed order: PowerOnForSettings, then the keys queued with ScriptKeys, then EditField inside
 * RunScripted, where -1 means the call came back instead of ending the program. What they judge is
 * the returned string, together with the text memory, cursor and unread keys left behind.
 */
#include "program/settings/field_editor.h"

#include <gtest/gtest.h>

#include "frontends/scripted/scripted.h"
#include "pc/machine/bios.h"
#include "pc/machine/text_memory.h"
#include "program/settings/session.h"
#include "support/screen_grid.h"
#include "program/textui/screen.h"

namespace {

// Expected is the value after narrowing to 16 bits. Rejected texts share NoEntryValue with texts
// that narrow to -9999, so a caller cannot tell the two apart.
struct NumberCase {
    const char* Text;
    int16_t Expected;
};

TEST(NumberEntry, TextToValue) {
    // Narrowing keeps the low 16 bits: 40000 - 65536 = -25536, $10000 leaves 0, and 55537 and
    // $D8F1 are both -9999. Blanks may lead but not trail, a tab is not a blank, and a sign goes
    // before the $.
    const NumberCase cases[] = {
        {"  12", 12},
        {"12 ", NoEntryValue},
        {"$1f", 31},
        {"-$10", -16},
        {"+7", 7},
        {"-0", 0},
        {"$FFFF", -1},
        {"$10000", 0},
        {"40000", -25536},
        {"-9999", NoEntryValue},
        {"55537", NoEntryValue},
        {"$D8F1", NoEntryValue},
        {"", NoEntryValue},
        {"   ", NoEntryValue},
        {"-", NoEntryValue},
        {"+", NoEntryValue},
        {"$", NoEntryValue},
        {"-$", NoEntryValue},
        {" 1 2", NoEntryValue},
        {"\t5", NoEntryValue},
        {"$1g", NoEntryValue},
        {"1e3", NoEntryValue},
        {"--1", NoEntryValue},
        {"$-1", NoEntryValue},
        {"-32768", -32768},
        {"32767", 32767},
        {"65535", -1},
        {"00000012", 12},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.Text + "\"");
        EXPECT_EQ(NumberEntryValue(c.Text), c.Expected);
    }
}

// Value is compared only when Ok is true.
struct WideCase {
    const char* Text;
    bool Ok;
    int32_t Value;
};

// Longer texts than the field allows: the 32-bit accumulation itself.
TEST(NumberEntry, ThirtyTwoBitAccumulation) {
    // Decimal digits that leave the 32-bit range are refused, while hexadecimal ones push the
    // oldest out at the top: $123456789 keeps 0x23456789. Negating $80000000 gives INT32_MIN
    // again.
    const WideCase cases[] = {
        {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN},   {"2147483648", false, 0},
        {"-2147483649", false, 0},        {"99999999999999999999", false, 0}, {"$FFFFFFFF", true, -1},
        {"$123456789", true, 0x23456789}, {"-$80000000", true, INT32_MIN},
    };
    for (const WideCase& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.Text + "\"");
        // Starts as the opposite of the expected flag, so a conversion that fails to set it is
        // caught.
        bool ok = !c.Ok;
        int32_t value = ConvertNumber(c.Text, ok);
        EXPECT_EQ(ok, c.Ok);
        if (c.Ok) {
            EXPECT_EQ(value, c.Value);
        }
    }
}

struct FieldCase {
    const char* Name;
    // A std::string, since the 0 byte of an extended key would end a C string.
    std::string Keys;
    std::string Result;
    const char* Field;  // columns 10-17 after the entry
    // Column 10 plus the characters held, so a full field leaves the cursor at 18, on the right
    // marker's cell.
    int CursorColumn;   // 1-based, where the last key left it
    size_t KeysLeft;
};

// A field at column 10 of row 5, 8 wide, on a row of dots in 7 on blue, so
// the markers' cells 9 and 18 and the untouched cells 8 and 19 show.
TEST(EditField, Keys) {
    const FieldCase cases[] = {
        {"eight characters end it at the eighth key",
         "ABCDEFGH"
         "I",
         "ABCDEFGH", "ABCDEFGH", 18, 1},
        {"enter on an empty field", Enter, "", "        ", 10, 0},
        {"esc after typing empties the text, not the field", "abc" + Esc, "", "abc     ", 13, 0},
        {"backspace on empty changes nothing", Backspace + "x" + Enter, "x", "x       ", 11, 0},
        {"backspace removes the last character", "abc" + Backspace + Enter, "ab", "ab      ", 12, 0},
        {"left arrow removes", "ab" + Left + "c" + Enter, "ac", "ac      ", 12, 0},
        {"K, M and ; are letters, not Left, Right and F1", "KNIGHT" + Enter, "KNIGHT", "KNIGHT  ", 16, 0},
        {"M and ; are typed", "aM;" + Enter, "aM;", "aM;     ", 13, 0},
        {"other extended keys are ignored", "a" + Right + F1 + Up + Down + Delete + Enter, "a", "a       ", 11, 0},
        {"an extended key whose scan code is Enter's or Esc's goes on",
         "a" + std::string{'\0', 13} + std::string{'\0', 27} + "b" + Enter, "ab", "ab      ", 12, 0},
        {"control characters are ignored", std::string("\t\x01x\x7f") + Enter, "x", "x       ", 11, 0},
        {"bytes above 126 are ignored", std::string("\x80y\xe9") + Enter, "y", "y       ", 11, 0},
        {"a full field does not wait for enter after corrections", "abcdefg" + Backspace + "XY", "abcdefXY", "abcdefXY",
         18, 0},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.Name);
        PowerOnForSettings();
        SetTextColor(7);
        SetTextBackground(1);
        for (uint8_t column = 1; column <= 80; ++column) PutCell(column, 5, '.');
        ScriptKeys(c.Keys);

        // Several cases expect an empty string, so the starting text must differ from it.
        std::string result = "not returned";
        EXPECT_EQ(RunScripted([&] { result = EditField(10, 5, 8); }), -1);
        EXPECT_EQ(result, c.Result);
        // After the entry both marker cells are blank in the field's colour 1E, while the dots
        // beside them keep 17.
        ExpectGrid(TextMemory, 5, 8, 19, {std::string(". ") + c.Field + " ."}, {"17 1E 1E 1E 1E 1E 1E 1E 1E 1E 1E 17"});
        EXPECT_FALSE(BiosCursorVisible());
        EXPECT_EQ(Bios.CursorColumn + 1, c.CursorColumn);
        EXPECT_EQ(Bios.CursorRow + 1, 5);
        EXPECT_EQ(TextAttribute, 0x1E);
        // An unread key may wait in the BIOS buffer or still in the script, so both are counted.
        EXPECT_EQ(Bios.KeyCount + ScriptedPendingEvents(), c.KeysLeft);
    }
}

// Every printable character is typed as itself.
TEST(EditField, EveryPrintableCharacterIsTyped) {
    // Code 32 is included: a lone blank comes back as a blank, not trimmed away.
    for (int code = 32; code <= 126; ++code) {
        SCOPED_TRACE(code);
        PowerOnForSettings();
        ScriptKeys(std::string(1, static_cast<char>(code)) + Enter);
        std::string result;
        EXPECT_EQ(RunScripted([&] { result = EditField(10, 5, 8); }), -1);
        EXPECT_EQ(result, std::string(1, static_cast<char>(code)));
    }
}

// Markers and cells off the screen are skipped, never wrapped onto it.
TEST(EditField, FieldOffTheScreenEdges) {
    PowerOnForSettings();
    ScriptKeys("abcdef" + Enter);
    std::string result;
    // The field would cover columns 76 to 83. Only "abcde" fits, yet the f is still part of the
    // result.
    EXPECT_EQ(RunScripted([&] { result = EditField(76, 25, 8); }), -1);
    EXPECT_EQ(result, "abcdef");
    EXPECT_EQ(ScreenText(25, 74, 80), "  abcde");
    EXPECT_EQ(ScreenText(1, 1, 80), std::string(80, ' '));

    // Column 300 and row 261 are 44 and 5 as bytes.
    PowerOnForSettings();
    // Keys for both calls below; the first must stop at its Enter and leave "y" to the second.
    ScriptKeys("x" + Enter + "y" + Enter);
    EXPECT_EQ(RunScripted([&] { result = EditField(300, 5, 8); }), -1);
    EXPECT_EQ(RunScripted([&] { result = EditField(44, 261, 8); }), -1);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(ScreenAttributes(row), Runs("00*80")) << "row " << row;
}

}  // namespace
