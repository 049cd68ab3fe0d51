// info, unpack and preview as a build script runs them: no terminal, output on
// standard output or in files, one-line errors, exit codes 0, 1 and 2.
#include <nlohmann/json.hpp>

#include "e2e_support.h"

namespace {

// The list is taken by value, so putting the program's path in front leaves the caller's copy
// alone. The run has the scratch directory as its working directory.
PlainRun MakeTvr(const ScratchDir& dir, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), MAKE_TVR_BINARY);
    return RunWithoutTerminal({arguments, XtermEnvironment(dir.Path), dir.Path, "", ""});
}

TEST(FileCommands, InfoJsonOfTheSample) {
    ScratchDir dir;
    PlainRun run = MakeTvr(dir, {"info", "--json", SAMPLE_GOLDEN});
    // ASSERT rather than EXPECT: after a failed run there would be no JSON to parse.
    ASSERT_TRUE(ExitedWith(run.Status, 0)) << DescribeStatus(run.Status) << run.Stderr;
    EXPECT_EQ(run.Stderr, "");
    nlohmann::json json = nlohmann::json::parse(run.Stdout);
    EXPECT_EQ(json["layout"], "all");
    EXPECT_EQ(json["header"]["frames"], 8);
    ASSERT_EQ(json["frames"].size(), 8u);
    // Frame 0 starts at byte 3 and each frame takes 778 bytes, so the eighth, index 7, starts at 3
    // + 5446 = 5449.
    EXPECT_EQ(json["frames"][7]["offset"], 3 + 7 * 778);
}

TEST(FileCommands, UnpackWritesTheSheetAndSettingsSilently) {
    ScratchDir dir;
    PlainRun run =
        MakeTvr(dir, {"unpack", SAMPLE_GOLDEN, "-o", dir.Path + "/HERO.pcx", "--config-out", dir.Path + "/again.cfg"});
    ASSERT_TRUE(ExitedWith(run.Status, 0)) << DescribeStatus(run.Status) << run.Stderr;
    EXPECT_EQ(run.Stdout + run.Stderr, "");
    // Eight 32x48 frames in one row, the sample's settings back: X COORD
    // 176 + 16 - 32, Y COORD 116 + 24 - 40.
    const std::string cfg = ReadFile(dir.Path + "/again.cfg");
    // The length 29 must be given, or the string would end at the first zero byte. Name length and
    // name fill bytes 0 to 12; from 13 on come words, low byte first: 32, 48, 160, 100, 8 frames
    // across, 1 down.
    EXPECT_EQ(cfg, std::string("\x04HERO\0\0\0\0\0\0\0\0\x20\0\x30\0\xA0\0\x64\0\x08\0\x01\0\x01\0\x05\0", 29));
    const std::string sheet = ReadFile(dir.Path + "/HERO.pcx");
    // A PCX header is 128 bytes long; the checks below index into it.
    ASSERT_GE(sheet.size(), 128u);
    EXPECT_EQ(sheet[0], '\x0A');
    // PCX stores the last column, not the width: 8 * 32 - 1 = 255. Without the cast to unsigned, a
    // byte of FFh could come out as -1.
    EXPECT_EQ(static_cast<uint8_t>(sheet[8]) | static_cast<uint8_t>(sheet[9]) << 8, 255);   // 256 wide
    EXPECT_EQ(static_cast<uint8_t>(sheet[10]) | static_cast<uint8_t>(sheet[11]) << 8, 47);  // 48 high

    // Again without -f: refused, the files as they were.
    run = MakeTvr(dir, {"unpack", SAMPLE_GOLDEN, "-o", dir.Path + "/HERO.pcx"});
    EXPECT_TRUE(ExitedWith(run.Status, 1)) << DescribeStatus(run.Status);
    EXPECT_EQ(CountLines(run.Stderr), 1) << run.Stderr;
    EXPECT_EQ(ReadFile(dir.Path + "/HERO.pcx"), sheet);
}

// The closing line on standard output, nothing on standard error; with
// -o - the picture alone on standard output.
TEST(FileCommands, PreviewOfTheSample) {
    ScratchDir dir;
    PlainRun run = MakeTvr(dir, {"preview", SAMPLE_GOLDEN, "-o", dir.Path + "/hero.gif"});
    ASSERT_TRUE(ExitedWith(run.Status, 0)) << DescribeStatus(run.Status) << run.Stderr;
    EXPECT_EQ(run.Stderr, "");
    const std::string gif = ReadFile(dir.Path + "/hero.gif");
    EXPECT_EQ(gif.substr(0, 6), "GIF89a");
    // No scale is passed, so 20 is the default. The byte count comes from the file just read, so
    // the line must agree with what was written.
    EXPECT_EQ(run.Stdout, "make_tvr: wrote " + dir.Path + "/hero.gif: 8 frames of 32x48 pixels at scale 20, " +
                              std::to_string(gif.size()) + " bytes\n");
    // Standard output has no file extension to tell the format, so --format names it. The bytes
    // must equal the file's, which also holds the encoder to the same output for the same input.
    run = MakeTvr(dir, {"preview", SAMPLE_GOLDEN, "-o", "-", "--format", "gif"});
    ASSERT_TRUE(ExitedWith(run.Status, 0)) << DescribeStatus(run.Status) << run.Stderr;
    EXPECT_EQ(run.Stdout, gif);
    EXPECT_EQ(run.Stderr, "");
}

TEST(FileCommands, ErrorsAreOneLineWithTheirExitCode) {
    ScratchDir dir;
    // The first frame covers bytes 3 to 780, so a cut at 500 falls inside it.
    WriteFile(dir.Path + "/cut.tvr", ReadFile(SAMPLE_GOLDEN).substr(0, 500));
    struct Case {
        std::vector<std::string> Arguments;
        int Code;
        const char* Says;
    };
    // Code 1 is for a file that is missing or damaged, 2 for a command line that is wrong.
    const Case cases[] = {
        {{"info", dir.Path + "/cut.tvr"}, 1, "offset 7"},
        {{"info", dir.Path + "/none.tvr"}, 1, "none.tvr"},
        {{"info"}, 2, "FILE"},
        {{"info", SAMPLE_GOLDEN, "--layout", "some"}, 2, "--layout"},
        {{"unpack", SAMPLE_GOLDEN}, 2, "--output"},
        {{"unpack", SAMPLE_GOLDEN, "-o", dir.Path + "/x.gif"}, 2, ".pcx or .png"},
        {{"unpack", SAMPLE_GOLDEN, "-o", dir.Path + "/x.png", "--columns", "0"}, 2, "--columns"},
        {{"preview", SAMPLE_GOLDEN, "-o", dir.Path + "/x.png"}, 2, ".gif or .webp"},
        {{"preview", dir.Path + "/cut.tvr", "-o", dir.Path + "/x.gif"}, 1, "cut.tvr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.back());
        PlainRun run = MakeTvr(dir, c.Arguments);
        EXPECT_TRUE(ExitedWith(run.Status, c.Code)) << DescribeStatus(run.Status) << run.Stderr;
        EXPECT_EQ(run.Stderr.find("make_tvr: "), 0u) << run.Stderr;
        EXPECT_NE(run.Stderr.find(c.Says), std::string::npos) << run.Stderr;
        EXPECT_EQ(run.Stdout, "");
    }
    // All cases share one directory, so this covers every refused output, including the preview
    // that failed on its input.
    EXPECT_FALSE(Exists(dir.Path + "/x.png"));
    EXPECT_FALSE(Exists(dir.Path + "/x.gif"));

    // A name with terminal controls in it is shown, not obeyed.
    PlainRun run = MakeTvr(dir, {"info", dir.Path + "/evil\x1b]0;title\x07.tvr"});
    // The file does not exist, so the error has to quote its name; the readable part must survive
    // while the escape byte does not.
    EXPECT_TRUE(ExitedWith(run.Status, 1)) << DescribeStatus(run.Status);
    EXPECT_EQ(run.Stderr.find('\x1b'), std::string::npos) << run.Stderr;
    EXPECT_NE(run.Stderr.find("evil"), std::string::npos) << run.Stderr;
}

}  // namespace
