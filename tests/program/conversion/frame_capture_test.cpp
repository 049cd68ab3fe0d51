/*
 * Tests the way from a screen picture to an animation file. CaptureFrames cuts the screen into a
 * grid of image blocks held in FrameTable, spending one scripted key per frame, and
 * WriteAnimationFile then puts those blocks in a .tvr file behind optional headers. The steps
 * share global state: ConversionSettings, FrameTable, BlockSize, LastFrame and the simulated
 * screen and keyboard. A case therefore starts the machine first, then fills in settings, picture
 * and keys. Expected blocks are read from the screen before the capture, because the capture draws
 * outlines over the frame edges. RunScripted gives -1 when its body returns, otherwise the
 * program's exit code.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>

#include <gtest/gtest.h>

#include "pc/machine/status_text.h"

#include "pc/machine/bios.h"
#include "formats/pcx_image.h"
#include "pc/runtime/runtime.h"
#include "support/conversion_fixture.h"
#include "support/faults.h"
#include "support/screen_grid.h"

namespace {

using namespace conversion_fixture;

// Corners are inclusive, so {0, 0, 15, 7} is 16 pixels wide and 8 high.
struct Rect {
    int Left, Top, Right, Bottom;
};

// Reads the rectangle from the screen as it is now, so call it before CaptureFrames draws outlines
// there. Left must not exceed Right, nor Top exceed Bottom, or the size worked out for the buffer
// is wrong.
std::vector<uint8_t> BlockOf(const Rect& r) {
    // The + 1 turns inclusive corners into sizes: {16, 0, 31, 7} gives ImageBytes(16, 8), which is
    // 70. ReadImageBlock gets a bare pointer, so the buffer must already have its full size.
    std::vector<uint8_t> block(ImageBytes(r.Right - r.Left + 1, r.Bottom - r.Top + 1));
    ReadImageBlock(r.Left, r.Top, r.Right, r.Bottom, block.data());
    return block;
}

// Copies the k-th captured block out of FrameTable. BlockSize is the one size shared by the frames
// of the latest capture, and k must not exceed LastFrame, since nothing here checks it.
std::vector<uint8_t> Slot(int k) { return std::vector<uint8_t>(FrameTable[k], FrameTable[k] + BlockSize); }

// Passes the values on unchecked, so tests can ask for zero and negative sizes or counts. XNumber
// is the number of columns and YNumber the number of rows.
void SetGrid(int16_t xStart, int16_t yStart, int16_t xSize, int16_t ySize, int16_t xNumber, int16_t yNumber) {
    ConversionSettings.XStart = xStart;
    ConversionSettings.YStart = yStart;
    ConversionSettings.XSize = xSize;
    ConversionSettings.YSize = ySize;
    ConversionSettings.XNumber = xNumber;
    ConversionSettings.YNumber = yNumber;
}

// The settings of the worked example: HERO, 16x8 frames, 2 columns, 1 row,
// placed at (160, 100), time gap 5, wait gap 0.
void SetHeroSettings(uint8_t enableAllHeader, uint8_t enableHeader) {
    // The name has no extension; the finished file is HERO.tvr.
    SetFileName("HERO");
    SetGrid(0, 0, 16, 8, 2, 1);
    ConversionSettings.XCoord = 160;
    ConversionSettings.YCoord = 100;
    ConversionSettings.EnableAllHeader = enableAllHeader;
    ConversionSettings.EnableHeader = enableHeader;
    ConversionSettings.TimeGap = 5;
    ConversionSettings.WaitGap = 0;
}

// HERO.PCX: 32x8 pixels, every plane row a different byte pattern.
std::vector<uint8_t> HeroPicture() {
    // Bytes are queued line by line, with four planes to a line and four bytes to a plane, since
    // 32 pixels at one bit each fill 4 bytes. That makes 8 * 4 * 4 = 128 bytes.
    std::vector<uint8_t> decoded;
    for (int line = 0; line < 8; ++line)
        for (int plane = 0; plane < 4; ++plane)
            for (int i = 0; i < 4; ++i) decoded.push_back(static_cast<uint8_t>(0x3B * line + 0x51 * plane + 0x17 * i));
    return formats::WritePcx16(pcx_files::SheetOfPlaneLines(32, 8, decoded)).Value;
}

// The keys must be queued before the capture runs, because a wait that finds the script empty
// throws ScriptExhausted. A count of 0 or less queues nothing.
void ScriptKeys(int count) {
    for (int i = 0; i < count; ++i) ScriptKey('k');
}

// Both steps share one scripted run, so when CaptureFrames ends the program the file step is not
// reached. The result is then that exit code instead of -1.
int Capture() {
    return RunScripted([] {
        CaptureFrames();
        WriteAnimationFile();
    });
}

// An unread key can sit in three places: still in the script, in the BIOS buffer, or as the second
// half of an extended key that was only half read.
bool NoKeyLeft() { return ScriptedPendingEvents() == 0 && Bios.KeyCount == 0 && PendingScanCode == 0; }

// The worked example from picture to file, with each pair of switches.
TEST(FrameCaptureTest, ConvertsTheHeroSheetWithEachHeaderChoice) {
    // Shows that either switch brings in the position words, while the three leading bytes depend
    // on EnableAllHeader alone.
    struct Case {
        uint8_t EnableAllHeader, EnableHeader;
        size_t Length;
    };
    // Two blocks of 70 bytes make 140. Four position bytes per frame raise that to 148, and the
    // three leading bytes to 151. With EnableAllHeader set, EnableHeader changes nothing.
    const Case cases[] = {{1, 0, 151}, {1, 1, 151}, {0, 1, 148}, {0, 0, 140}};
    for (const Case& c : cases) {
        SCOPED_TRACE("EnableAllHeader " + std::to_string(c.EnableAllHeader) + ", EnableHeader " +
                     std::to_string(c.EnableHeader));
        ScratchDirectory scratch;
        StartMachine();
        SetHeroSettings(c.EnableAllHeader, c.EnableHeader);
        WriteWholeFile("HERO.PCX", HeroPicture());
        // Loading is a run of its own so that the clean picture can be read back from the screen
        // before the capture outlines it.
        ASSERT_EQ(RunScripted([] { LoadPcx("HERO.PCX"); }), -1);
        std::vector<uint8_t> frame0 = BlockOf({0, 0, 15, 7}), frame1 = BlockOf({16, 0, 31, 7});
        ScriptKeys(2);

        ASSERT_EQ(Capture(), -1);

        // A 16-pixel row takes 2 bytes in each of 4 planes, so 8 rows need 64 bytes, and the
        // block's own size words and trailer add 6.
        EXPECT_EQ(BlockSize, 70);
        EXPECT_EQ(LastFrame, 1);
        EXPECT_EQ(ScriptedBellCount(), 1);
        EXPECT_TRUE(NoKeyLeft());
        ASSERT_TRUE(FileIsThere("HERO.tvr"));
        std::vector<uint8_t> file = ReadWholeFile("HERO.tvr");
        ASSERT_EQ(file.size(), c.Length);

        std::vector<uint8_t> want;
        // The leading bytes are the frame count 2, the time gap 5 and the wait gap 0.
        if (c.EnableAllHeader) want = {0x02, 0x05, 0x00};
        for (const auto& block : {frame0, frame1}) {
            // Position words are low byte first: X = 160 + 32 - 16 / 2 = 184 = B8h and Y = 100 +
            // 40 - 8 / 2 = 136 = 88h. They repeat unchanged before both frames, since they come
            // from the settings and not from the place in the grid.
            if (c.EnableAllHeader || c.EnableHeader) want = Concat(want, {0xB8, 0x00, 0x88, 0x00});
            want = Concat(want, block);
        }
        EXPECT_EQ(Hex(file), Hex(want));
        // A block opens with width - 1 and height - 1 as two words: 15 and 7.
        EXPECT_EQ(Hex(std::vector<uint8_t>(frame0.begin(), frame0.begin() + 4)), "0F 00 07 00");
        // The picture itself is in the blocks, not an empty screen.
        EXPECT_NE(Hex(frame0), Hex(BlockOf({100, 100, 115, 107})));
    }
}

// A 20x4 picture cut into four 10x2 frames; the golden file was worked out
// by hand from the plane patterns below (see data/sheet.tvr.txt).
TEST(FrameCaptureTest, CutsASmallPictureIntoTheGoldenFile) {
    ScratchDirectory scratch;
    StartMachine();
    // Plane 3 is the one plane that differs on all four lines, so a frame cut from the wrong line
    // shows up in the bytes.
    const uint8_t plane3[4][3] = {{0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0x00, 0x00, 0xFF}, {0x81, 0x42, 0x24}};
    std::vector<uint8_t> decoded;
    for (int line = 0; line < 4; ++line) {
        // Three bytes hold 24 pixels for a 20-pixel line; the last 4 bits lie beyond the picture's
        // width.
        decoded = Concat(decoded, {0xF0, 0xF0, 0xF0});  // plane 0
        decoded = Concat(decoded, {0xCC, 0xCC, 0xCC});  // plane 1
        decoded = Concat(decoded, line % 2 ? std::vector<uint8_t>{0x55, 0x55, 0x55}
                                           : std::vector<uint8_t>{0xAA, 0xAA, 0xAA});  // plane 2
        decoded = Concat(decoded, {plane3[line][0], plane3[line][1], plane3[line][2]});
    }
    WriteWholeFile("SHEET.PCX", Concat(pcx_files::Header(20, 4, 3), pcx_files::EncodeAcrossRows(decoded)));
    SetFileName("SHEET");
    // The second column starts at pixel 10, in the middle of a byte, so its bits must be shifted
    // into place. A 10x2 block takes 2 * 4 * 2 + 6 = 22 bytes.
    SetGrid(0, 0, 10, 2, 2, 2);
    // A negative coordinate that stays negative in the file: X = -40 + 32 - 5 = -13, stored as F3
    // FF. Y = 50 + 40 - 1 = 89, stored as 59 00.
    ConversionSettings.XCoord = -40;
    ConversionSettings.YCoord = 50;
    ConversionSettings.EnableAllHeader = 1;
    ConversionSettings.TimeGap = 3;
    ConversionSettings.WaitGap = 7;
    ScriptKeys(4);

    ASSERT_EQ(RunScripted([] {
                  // The file was written as SHEET.PCX, so this also needs the lookup to ignore
                  // case, as DOS does.
                  LoadPcx("sheet.pcx");
                  CaptureFrames();
                  WriteAnimationFile();
              }),
              -1);

    std::vector<uint8_t> golden = ReadWholeFile(std::string(TEST_DATA_DIR) + "/sheet.tvr");
    // The golden file's own length is checked first: 3 + 4 * (4 + 22) = 107.
    ASSERT_EQ(golden.size(), 107u);
    EXPECT_EQ(Hex(ReadWholeFile("SHEET.tvr")), Hex(golden));
}

// Frames go row by row, each row from the left; each is grabbed before its
// outline is drawn, and waits for its own key.
TEST(FrameCaptureTest, GrabsEveryFrameInOrderThenOutlinesIt) {
    struct Case {
        std::string Name;
        int16_t XStart, YStart, XSize, YSize, XNumber, YNumber;
        std::vector<Rect> Frames;
    };
    const Case cases[] = {
        {"2 columns, 3 rows",
         0,
         0,
         4,
         3,
         2,
         3,
         {{0, 0, 3, 2}, {4, 0, 7, 2}, {0, 3, 3, 5}, {4, 3, 7, 5}, {0, 6, 3, 8}, {4, 6, 7, 8}}},
        {"start (10, 20), 16x8: row 1, column 2 is (42, 28)-(57, 35)",
         10,
         20,
         16,
         8,
         3,
         2,
         {{10, 20, 25, 27}, {26, 20, 41, 27}, {42, 20, 57, 27}, {10, 28, 25, 35}, {26, 28, 41, 35}, {42, 28, 57, 35}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDirectory scratch;
        StartMachine();
        PaintPicture();
        SetFileName("ORDER");
        SetGrid(c.XStart, c.YStart, c.XSize, c.YSize, c.XNumber, c.YNumber);
        std::vector<std::vector<uint8_t>> want;
        // All blocks can be read ahead because the frames share no pixels: outlining one frame
        // does not change what the next one holds.
        for (const Rect& r : c.Frames) want.push_back(BlockOf(r));
        // Ordinary, extended and Esc keys alike move on by one frame.
        for (size_t k = 0; k < c.Frames.size(); ++k) {
            if (k % 3 == 0) ScriptKey('a');
            if (k % 3 == 1) ScriptExtendedKey(0x4D);  // right arrow
            if (k % 3 == 2) ScriptKey(27);
        }

        ASSERT_EQ(RunScripted(CaptureFrames), -1);

        // This has to stop the test on a mismatch, because Slot(k) below reads table entries up to
        // the expected last frame.
        ASSERT_EQ(LastFrame, static_cast<int>(c.Frames.size()) - 1);
        EXPECT_TRUE(NoKeyLeft());
        for (size_t k = 0; k < c.Frames.size(); ++k) {
            SCOPED_TRACE("frame " + std::to_string(k));
            const Rect& r = c.Frames[k];
            EXPECT_EQ(Hex(Slot(static_cast<int>(k))), Hex(want[k]));
            for (int x = r.Left; x <= r.Right; ++x) {
                // Colour 15 on all four edges is the outline, while the stored block compared
                // above still has the picture's own edge pixels. The two checks together prove
                // that the grab came before the drawing.
                EXPECT_EQ(ScreenPixel(x, r.Top), 15) << "x " << x;
                EXPECT_EQ(ScreenPixel(x, r.Bottom), 15) << "x " << x;
            }
            for (int y = r.Top; y <= r.Bottom; ++y) {
                EXPECT_EQ(ScreenPixel(r.Left, y), 15) << "y " << y;
                EXPECT_EQ(ScreenPixel(r.Right, y), 15) << "y " << y;
            }
            // The pixel just inside the corner keeps its picture colour, so the outline is one
            // pixel thick and not filled.
            EXPECT_EQ(ScreenPixel(r.Left + 1, r.Top + 1), PictureColor(r.Left + 1, r.Top + 1));
        }
        GraphicsFocus last = LastOutline();
        const Rect& end = c.Frames.back();
        EXPECT_EQ((std::vector<int>{last.X1, last.Y1, last.X2, last.Y2}),
                  (std::vector<int>{end.Left, end.Top, end.Right, end.Bottom}));
    }
}

// While a frame waits for its key the status text says which it is, of how
// many, where in the grid, and which keys act; it is gone once the capture
// is over.
TEST(FrameCaptureTest, TellsTheUserWhichFrameWaits) {
    ScratchDirectory scratch;
    StartMachine();
    SetGrid(0, 0, 8, 8, 3, 2);
    ScriptKeys(6);
    ASSERT_EQ(RunScripted(CaptureFrames), -1);
    const std::string keys = ": any key takes it, Ctrl-C stops";
    // The grid is 3 wide, so counting from 0, frame 3 has column 3 % 3 = 0 and row 3 / 3 = 1,
    // reported from 1 as column 1 row 2.
    EXPECT_EQ(ScriptedStatusTexts(),
              (std::vector<std::string>{"frame 1 of 6, column 1 row 1" + keys, "frame 2 of 6, column 2 row 1" + keys,
                                        "frame 3 of 6, column 3 row 1" + keys, "frame 4 of 6, column 1 row 2" + keys,
                                        "frame 5 of 6, column 2 row 2" + keys, "frame 6 of 6, column 3 row 2" + keys}));
    EXPECT_EQ(StatusText(), "");
}

// An extended key arrives as two reads, a 0 and then a scan code. Both must go to the same frame,
// or three arrows would serve more than three waits and spill into later input.
TEST(FrameCaptureTest, EachFrameTakesExactlyOneKey) {
    ScratchDirectory scratch;
    StartMachine();
    SetGrid(0, 0, 8, 8, 3, 1);
    for (int k = 0; k < 3; ++k) ScriptExtendedKey(0x48);  // up arrow
    ScriptKey('z');
    ASSERT_EQ(RunScripted(CaptureFrames), -1);
    EXPECT_EQ(LastFrame, 2);
    EXPECT_EQ(PendingScanCode, 0) << "an arrow's scan code was left for later";
    // The key queued after the arrows is the next one read, so the capture took neither too much
    // nor too little.
    EXPECT_EQ(GetKey(), 'z');

    // One key short: the last frame is grabbed and outlined, and its wait
    // finds no key.
    StartMachine();
    SetGrid(0, 0, 8, 8, 3, 1);
    ScriptKeys(2);
    EXPECT_THROW(RunScripted(CaptureFrames), ScriptExhausted);
    // LastFrame already counts a frame while its key is awaited. The third 8-pixel column starts
    // at x = 16, which is where the last outline lies, and the bell has not rung because the
    // capture did not finish.
    EXPECT_EQ(LastFrame, 2);
    EXPECT_EQ(LastOutline().X1, 16);
    EXPECT_EQ(ScriptedBellCount(), 0);
}

// The count has a single byte in the file, yet all the frames are still written, so the byte alone
// does not tell how many follow.
TEST(FrameCaptureTest, StoresTheFrameCountModulo256) {
    struct Case {
        int16_t XNumber, YNumber;
        uint8_t CountByte;
    };
    // 256 leaves 0, 300 - 256 leaves 44, and 1000 - 3 * 256 leaves 232. The last grid is also the
    // largest accepted; 1001 frames are refused in a later test.
    const Case cases[] = {{16, 16, 0}, {20, 15, 44}, {40, 25, 232}};
    for (const Case& c : cases) {
        int frames = c.XNumber * c.YNumber;
        SCOPED_TRACE(std::to_string(frames) + " frames");
        ScratchDirectory scratch;
        StartMachine();
        SetFileName("MANY");
        SetGrid(0, 0, 1, 1, c.XNumber, c.YNumber);
        ConversionSettings.EnableAllHeader = 1;
        ScriptKeys(frames);
        ASSERT_EQ(Capture(), -1);
        std::vector<uint8_t> file = ReadWholeFile("MANY.tvr");
        // A 1x1 block is 10 bytes, one byte for each of 4 planes plus 6, and 4 position bytes
        // stand before it. For 1000 frames the file has 3 + 14000 bytes.
        ASSERT_EQ(file.size(), 3u + static_cast<size_t>(frames) * (4 + 10));
        EXPECT_EQ(file[0], c.CountByte);
    }
}

// The words are X = XCoord + 32 - XSize / 2 and Y = YCoord + 40 - YSize / 2, with the division
// cutting toward zero and the sum kept to 16 bits. An arithmetic shift would round -3 / 2 to -2
// and put X one too high.
TEST(FrameCaptureTest, PositionWordsUseSignedHalvesTowardZero) {
    struct Case {
        int16_t XCoord, XSize, YCoord, YSize;
        std::string Words;
    };
    // Words are shown low byte first. For XCoord 32767 and XSize 0 the sum 32799 is 801Fh, stored
    // as 1F 80; -32768 + 32 - 100 wraps round to 7FBCh, stored as BC 7F.
    const Case cases[] = {
        {160, 16, 100, 8, "B8 00 88 00"},     {100, 33, 100, 8, "74 00 88 00"},  // X = XCoord + 16
        {100, -3, 100, 8, "85 00 88 00"},                                        // -3 / 2 is -1: X = XCoord + 33
        {0, 100, 100, 8, "EE FF 88 00"},                                         // X = -18
        {50, 8, 0, -5, "4E 00 2A 00"},                                           // Y = YCoord + 2 + 40
        {32767, 0, -32768, 0, "1F 80 28 80"},                                    // modulo 65536
        {-32768, 200, 100, 8, "BC 7F 88 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("XCoord " + std::to_string(c.XCoord) + " XSize " + std::to_string(c.XSize) + " YCoord " +
                     std::to_string(c.YCoord) + " YSize " + std::to_string(c.YSize));
        ScratchDirectory scratch;
        StartMachine();
        SetFileName("POS");
        SetGrid(100, 100, c.XSize, c.YSize, 1, 1);
        ConversionSettings.XCoord = c.XCoord;
        ConversionSettings.YCoord = c.YCoord;
        ConversionSettings.EnableHeader = 1;
        ScriptKeys(1);
        ASSERT_EQ(Capture(), -1);
        std::vector<uint8_t> file = ReadWholeFile("POS.tvr");
        // The frame size differs from case to case, so the length is taken from BlockSize. Without
        // EnableAllHeader the position words are the first bytes of the file.
        ASSERT_EQ(file.size(), 4u + BlockSize);
        EXPECT_EQ(Hex(std::vector<uint8_t>(file.begin(), file.begin() + 4)), c.Words);
    }
}

// A count of zero or less in either direction means no frames. The file is still created, with the
// leading bytes if they are switched on.
TEST(FrameCaptureTest, AnEmptyGridAwaitsNoKeyButStillRingsTheBell) {
    struct Case {
        int16_t XNumber, YNumber, XSize, YSize;
        uint8_t EnableAllHeader;
        std::string File;
    };
    // For -3 by -3 the product is 9, so testing the product alone would wrongly find frames. With
    // EnableAllHeader off the file is empty even though EnableHeader is on, since position words
    // come with frames.
    const Case cases[] = {
        {0, 3, 16, 8, 1, "00 05 09"}, {4, 0, 16, 8, 1, "00 05 09"},      {-3, -3, 16, 8, 1, "00 05 09"},
        {-1, 5, 16, 8, 0, ""},        {0, 0, 2000, 2000, 1, "00 05 09"},  // frames too large, but none wanted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("XNumber " + std::to_string(c.XNumber) + " YNumber " + std::to_string(c.YNumber));
        ScratchDirectory scratch;
        StartMachine();
        SetFileName("NONE");
        SetGrid(0, 0, c.XSize, c.YSize, c.XNumber, c.YNumber);
        ConversionSettings.EnableAllHeader = c.EnableAllHeader;
        ConversionSettings.EnableHeader = 1;
        ConversionSettings.TimeGap = 5;
        ConversionSettings.WaitGap = 9;
        ASSERT_EQ(Capture(), -1);  // a key wait would fail on the empty script
        // LastFrame is the index of the last frame, so -1 stands for none and the stored count
        // becomes 0.
        EXPECT_EQ(LastFrame, -1);
        EXPECT_EQ(ScriptedBellCount(), 1);
        ASSERT_TRUE(FileIsThere("NONE.tvr"));
        EXPECT_EQ(Hex(ReadWholeFile("NONE.tvr")), c.File);
    }
}

// Frames that reach off the screen, or whose corners GetImage would order
// into another rectangle, are grabbed as their own rectangle, off-screen
// pixels 0, and never overrun their block.
TEST(FrameCaptureTest, AFrameOffTheScreenHoldsItsOwnRectangle) {
    struct Case {
        std::string Name;
        int16_t XStart, YStart, XSize, YSize, XNumber, YNumber;
        int Frame;
        Rect Own;
    };
    // The far corner is start + size - 1, and the corners are then put in order. A width of -3
    // from x = 3 gives the corner 3 - 3 - 1 = -1, so the frame covers -1 to 3, which is 5 pixels.
    const Case cases[] = {
        {"past the right edge", 630, 0, 16, 8, 1, 1, 0, {630, 0, 645, 7}},
        {"below the bottom", 0, 476, 8, 8, 1, 1, 0, {0, 476, 7, 483}},
        {"x corners on both sides of 0", -5, 10, 16, 8, 1, 1, 0, {-5, 10, 10, 17}},
        // GetImage's pick, 10 to 65531, would need 32770 bytes of a 14-byte block.
        {"x corners on both sides of 0, one line", -5, 10, 16, 1, 1, 1, 0, {-5, 10, 10, 10}},
        {"y corners on both sides of 0", 10, -3, 8, 8, 1, 1, 0, {10, -3, 17, 4}},
        {"negative sizes from the origin", 0, 0, -3, -2, 1, 1, 0, {-4, -3, 0, 0}},
        {"negative width across 0", 3, 10, -3, 8, 1, 1, 0, {-1, 10, 3, 17}},
        {"second row from the left of 0", -8, -40, 16, 30, 1, 2, 1, {-8, -10, 7, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDirectory scratch;
        StartMachine();
        PaintPicture();
        SetFileName("EDGE");
        SetGrid(c.XStart, c.YStart, c.XSize, c.YSize, c.XNumber, c.YNumber);
        // Own lists the ordered corners, so this reads the intended rectangle without relying on
        // the code under test to sort them.
        std::vector<uint8_t> want = BlockOf(c.Own);
        ScriptKeys(c.XNumber * c.YNumber);
        ASSERT_EQ(RunScripted(CaptureFrames), -1);
        // Sizes are compared first, because Slot copies BlockSize bytes from the table.
        ASSERT_EQ(BlockSize, want.size());
        EXPECT_EQ(Hex(Slot(c.Frame)), Hex(want));
    }
}

TEST(FrameCaptureTest, CreatingTheFileReplacesOrKeepsAnExistingOne) {
    struct Case {
        std::string Name;
        std::string Stem;
        bool ReadOnly;
        int ExitCode;
    };
    const Case cases[] = {
        {"a longer file is cut to the new length", "HERO", false, -1},
        {"a read-only file stays as it was", "HERO", true, DosAccessDenied},
        {"a missing directory", "NO\\HERO", false, DosPathNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDirectory scratch;
        StartMachine();
        SetHeroSettings(1, 0);
        // This must follow SetHeroSettings, which sets the name to HERO itself.
        SetFileName(c.Stem);
        PaintPicture();
        // 500 bytes is longer than the new 151, so a file overwritten without being cut would keep
        // a tail of EEh.
        std::vector<uint8_t> old(500, 0xEE);
        WriteWholeFile("HERO.tvr", old);
        if (c.ReadOnly) chmod("HERO.tvr", 0444);
        ScriptKeys(2);

        ASSERT_EQ(Capture(), c.ExitCode);

        std::vector<uint8_t> file = ReadWholeFile("HERO.tvr");
        if (c.ExitCode == -1) {
            ASSERT_EQ(file.size(), 151u);
            EXPECT_EQ(Hex(std::vector<uint8_t>(file.begin(), file.begin() + 7)), "02 05 00 B8 00 88 00");
            // Frame 0 starts after 3 leading and 4 position bytes and runs for 70 bytes, to offset
            // 77.
            EXPECT_EQ(Hex(std::vector<uint8_t>(file.begin() + 7, file.begin() + 77)), Hex(Slot(0)));
        } else {
            // In the missing directory case this file is a bystander in the current directory, and
            // it must not be written in place of the one asked for.
            EXPECT_EQ(Hex(file), Hex(old));
            char line[32];
            std::snprintf(line, sizeof line, "Runtime error %03d at ", c.ExitCode);
            EXPECT_NE(OwedConsoleText().find(line), std::string::npos) << OwedConsoleText();
        }
    }
}

// A write cut short ends in the error stop with 101 and leaves the old file
// byte for byte (or none where there was none), nothing of the new one.
TEST(FrameCaptureTest, AWriteCutShortEndsWithError101KeepingTheOldFile) {
    for (bool oldFile : {false, true}) {
        SCOPED_TRACE(oldFile ? "old file" : "no old file");
        ScratchDirectory scratch;
        const std::vector<uint8_t> old = {9, 8, 7, 6};
        if (oldFile) WriteWholeFile("HERO.tvr", old);
        StartMachine();
        SetHeroSettings(1, 0);
        PaintPicture();
        ScriptKeys(2);
        // The capture runs before the limit is set, so the failure can come only from writing the
        // file.
        ASSERT_EQ(RunScripted(CaptureFrames), -1);

        // A file size limit stands in for a full disk.
        struct rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit limit = saved;
        // 100 bytes falls inside the 151-byte file, after some data could already have been
        // written. Only the soft limit is lowered, so the process may raise it again without
        // special rights.
        limit.rlim_cur = 100;
        // By default SIGXFSZ kills the process. Ignoring it makes the write fail with an error
        // that the program can report.
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        int code = RunScripted(WriteAnimationFile);
        // The limit holds for the whole process, so it is lifted before any check can write test
        // output.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);

        EXPECT_EQ(code, DiskWriteError);
        // The full directory listing also shows that no partly written or temporary file was left
        // behind.
        EXPECT_EQ(DirectoryEntries("."), oldFile ? std::vector<std::string>{"HERO.tvr"} : std::vector<std::string>{});
        if (oldFile) {
            EXPECT_EQ(ReadWholeFile("HERO.tvr"), old);
        }
    }
}

// Every way the capture ends the program leaves an existing animation file
// exactly as it was.
TEST(FrameCaptureTest, EndsTheProgramBeforeTheFileIsTouched) {
    struct Case {
        std::string Name;
        bool Graphics;
        int16_t XSize, YSize, XNumber, YNumber;
        void (*Script)();
        int ExitCode;
        std::vector<std::string> Owed;
        int Bells;
        int LastFrame;
    };
    // Refused grids end with LastFrame at -1 and no key scripted: the check comes before the first
    // grab. The products are 7 * 143 = 1001 and 256 * 256 = 65536, and a 640x480 frame needs 80 *
    // 4 * 480 + 6 = 153606 bytes, which 16 bits would cut to 22534.
    const Case cases[] = {
        {"outside graphics mode", false, 16, 8, 2, 1, [] {}, 1, {"BGI Error: Graphics not initialized"}, 0, -1},
        {"1001 frames",
         true,
         1,
         1,
         7,
         143,
         [] {},
         GridRefusedExitCode,
         {"the grid of 7x143 makes 1001 frames", "at most 1000 frames"},
         0,
         -1},
        {"256 x 256 frames, 0 in 16 bits",
         true,
         1,
         1,
         256,
         256,
         [] {},
         GridRefusedExitCode,
         {"makes 65536 frames"},
         0,
         -1},
        {"a frame of more than 65535 bytes",
         true,
         640,
         480,
         1,
         1,
         [] {},
         GridRefusedExitCode,
         {"frames of 640x480 take 153606 bytes each", "at most 65535 bytes"},
         0,
         -1},
        // The break stops the capture in the second frame's wait: no bell.
        {"Ctrl-Break at the second frame",
         true,
         16,
         8,
         2,
         1,
         [] {
             // The first key takes frame 0. The break follows one retrace later, when frame 1 is
             // already grabbed, hence the expected LastFrame of 1.
             ScriptKey('a');
             ScriptDelayRetraces(1);
             ScriptBreak();
         },
         255,
         {"^C"},
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDirectory scratch;
        StartMachine(c.Graphics);
        SetHeroSettings(1, 0);
        // This replaces the grid set by SetHeroSettings and so has to come after it; the file name
        // and header switches stay.
        SetGrid(0, 0, c.XSize, c.YSize, c.XNumber, c.YNumber);
        std::vector<uint8_t> old = {0x01, 0x02, 0x03};
        WriteWholeFile("HERO.tvr", old);
        c.Script();

        ASSERT_EQ(Capture(), c.ExitCode);

        EXPECT_EQ(Hex(ReadWholeFile("HERO.tvr")), Hex(old));
        for (const std::string& text : c.Owed)
            EXPECT_NE(OwedConsoleText().find(text), std::string::npos) << OwedConsoleText();
        EXPECT_EQ(ScriptedBellCount(), c.Bells);
        EXPECT_EQ(LastFrame, c.LastFrame);
        EXPECT_TRUE(NoKeyLeft());
    }
}

}  // namespace
