// make_tvr convert as a build script runs it: standard input /dev/null,
// standard output a pipe, no controlling terminal.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "e2e_support.h"
#include "support/faults.h"

namespace {

struct ConvertRun {
    ScratchDir Dir;
    std::string Mounted;

    ConvertRun() = default;
    ConvertRun(const ConvertRun&) = delete;
    ConvertRun& operator=(const ConvertRun&) = delete;
    ~ConvertRun() {
        if (!Mounted.empty()) umount2(Mounted.c_str(), MNT_DETACH);
    }
    std::string Path(const std::string& name) const { return Dir.Path + "/" + name; }
    void Sample() const { ASSERT_EQ(std::system(("cd '" + Dir.Path + "' && '" MAKE_SAMPLE_BINARY "'").c_str()), 0); }
    PlainRun Run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), MAKE_TVR_BINARY);
        return RunWithoutTerminal({arguments, {"LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"}, Dir.Path, "", ""});
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        if (DIR* dir = opendir(Dir.Path.c_str())) {
            while (dirent* entry = readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    names.insert(entry->d_name);
            closedir(dir);
        }
        return names;
    }
};

bool PrivateMounts() {
    static bool entered = EnterPrivateMounts();
    return entered;
}

}  // namespace

// The bundled sample, from its make_tvr.cfg, without a terminal: the
// golden file, silently; to standard output the same bytes.
TEST(ConvertCli, ConvertsTheBundledSampleWithoutATerminal) {
    ConvertRun run;
    run.Sample();
    const std::string golden = ReadFile(SAMPLE_GOLDEN);
    PlainRun converted = run.Run({"convert"});
    EXPECT_TRUE(ExitedWith(converted.Status, 0)) << DescribeStatus(converted.Status) << "\n" << converted.Stderr;
    EXPECT_EQ(converted.Stdout, "");
    EXPECT_EQ(converted.Stderr, "");
    EXPECT_TRUE(ReadFile(run.Path("HERO.tvr")) == golden) << "not the golden file";
    EXPECT_EQ(run.Files(), (std::set<std::string>{"HERO.PCX", "HERO.tvr", "make_tvr.cfg"}));

    PlainRun piped = run.Run({"convert", "HERO.PCX", "-o", "-"});
    EXPECT_TRUE(ExitedWith(piped.Status, 0)) << DescribeStatus(piped.Status) << "\n" << piped.Stderr;
    EXPECT_TRUE(piped.Stdout == golden) << "standard output is not the golden file";
    EXPECT_EQ(piped.Stderr, "");
}

// Usage errors end with 2, failures with 1, each in one line that starts
// with make_tvr: and says what; --help and --version go to standard output.
TEST(ConvertCli, ExitCodesAndMessages) {
    ConvertRun run;
    run.Sample();
    struct Case {
        std::vector<std::string> Arguments;
        int Code;
        const char* Says;  // in the first line of standard error
    };
    const Case cases[] = {
        {{"convert", "--grid", "2"}, 2, "make_tvr: --grid: "},
        {{"convert", "--time-gap", "300"}, 2, "make_tvr: --time-gap: "},
        {{"convert", "--no-such-option"}, 2, "--no-such-option"},
        {{"no-such-command"}, 2, "no-such-command"},
        {{"convert", "missing.png"}, 1, "make_tvr: missing.png: cannot read the picture"},
        {{"convert", "make_tvr.cfg"}, 1, "make_tvr: make_tvr.cfg: neither a PNG nor a PCX picture"},
        {{"convert", "--grid", "50x50"}, 1, "make_tvr: HERO.PCX: the grid of 50x50 makes 2500 frames"},
    };
    for (const Case& c : cases) {
        std::string described;
        for (const std::string& a : c.Arguments) described += " " + a;
        SCOPED_TRACE("make_tvr" + described);
        PlainRun result = run.Run(c.Arguments);
        EXPECT_TRUE(ExitedWith(result.Status, c.Code)) << DescribeStatus(result.Status) << "\n" << result.Stderr;
        EXPECT_NE(result.Stderr.substr(0, result.Stderr.find('\n')).find(c.Says), std::string::npos) << result.Stderr;
        EXPECT_EQ(result.Stderr.find("make_tvr: "), 0u) << result.Stderr;
        EXPECT_EQ(result.Stdout, "");
        EXPECT_EQ(result.Stderr.find('\x1b'), std::string::npos) << "nothing is drawn";
    }
    EXPECT_EQ(run.Files(), (std::set<std::string>{"HERO.PCX", "make_tvr.cfg"}));

    // An existing output stays without -f.
    WriteFile(run.Path("HERO.tvr"), "old");
    PlainRun kept = run.Run({"convert"});
    EXPECT_TRUE(ExitedWith(kept.Status, 1)) << DescribeStatus(kept.Status);
    EXPECT_EQ(kept.Stderr, "make_tvr: HERO.tvr: already exists; give -f (--force) to replace it\n");
    EXPECT_EQ(ReadFile(run.Path("HERO.tvr")), "old");

    PlainRun help = run.Run({"--help"});
    EXPECT_TRUE(ExitedWith(help.Status, 0));
    for (const char* word : {"convert", "info", "view", "unpack", "preview"})
        EXPECT_NE(help.Stdout.find(word), std::string::npos) << word << " missing from\n" << help.Stdout;
    PlainRun version = run.Run({"--version"});
    EXPECT_TRUE(ExitedWith(version.Status, 0));
    EXPECT_EQ(version.Stdout.find("make_tvr "), 0u) << version.Stdout;

    // The plain forms are answered before the parse; each says what the
    // parser says for the same question asked with more arguments.
    const std::pair<std::vector<std::string>, std::vector<std::string>> same[] = {
        {{"--version"}, {"--window", "--version"}},
        {{"-V"}, {"--window", "-V"}},
        {{"--help"}, {"--window", "--help"}},
        {{"convert", "--help"}, {"convert", "HERO.PCX", "--help"}},
        {{"info", "-h"}, {"info", "HERO.tvr", "-h"}},
    };
    for (const auto& [plain, parsed] : same) {
        SCOPED_TRACE(plain[0] + " " + plain.back());
        PlainRun answer = run.Run(plain);
        PlainRun expected = run.Run(parsed);
        EXPECT_TRUE(ExitedWith(answer.Status, 0)) << DescribeStatus(answer.Status);
        EXPECT_EQ(answer.Stdout, expected.Stdout);
        EXPECT_EQ(answer.Stderr, "");
    }
}

// The disk fills while convert replaces a file: the old file is whole,
// nothing of the new one is left, and the message names the file.
TEST(ConvertCli, FullDiskLeavesTheOldFileWhole) {
    ConvertRun run;
    if (!PrivateMounts() || mount("tmpfs", run.Dir.Path.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    run.Mounted = run.Dir.Path;
    run.Sample();
    const std::string old(3000, 'o');
    WriteFile(run.Path("HERO.tvr"), old);
    {
        std::string block(4096, 'f');
        int fd = open(run.Path("filler").c_str(), O_WRONLY | O_CREAT, 0644);
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, block.data(), 1) > 0) {
        }
        close(fd);
    }
    for (const char* what : {"animation file", "settings"}) {
        SCOPED_TRACE(what);
        const std::string settings = ReadFile(run.Path("make_tvr.cfg"));
        std::vector<std::string> arguments = {"convert", "-f"};
        if (std::string(what) == "settings") {
            // The animation file goes to standard output; the settings
            // find no room.
            arguments = {"convert", "-f", "-o", "-", "--save-config", "--time-gap", "9"};
        }
        PlainRun result = run.Run(arguments);
        EXPECT_TRUE(ExitedWith(result.Status, 1)) << DescribeStatus(result.Status) << "\n" << result.Stderr;
        std::string file = std::string(what) == "settings" ? "make_tvr.cfg" : "HERO.tvr";
        EXPECT_EQ(result.Stderr.find("make_tvr: " + file + ": "), 0u) << result.Stderr;
        EXPECT_NE(result.Stderr.find("no space left on the device"), std::string::npos) << result.Stderr;
        EXPECT_EQ(ReadFile(run.Path("HERO.tvr")), old);
        EXPECT_EQ(ReadFile(run.Path("make_tvr.cfg")), settings);
        EXPECT_EQ(run.Files(), (std::set<std::string>{"HERO.PCX", "HERO.tvr", "make_tvr.cfg", "filler"}))
            << "nothing of the new file is left";
    }
}

// A file size limit (ulimit -f) stands in for a full disk anywhere: the
// write fails, the old file stays whole, the process is not killed.
TEST(ConvertCli, FileSizeLimitLeavesTheOldFileWhole) {
    ConvertRun run;
    run.Sample();
    const std::string old(3000, 'o');
    WriteFile(run.Path("HERO.tvr"), old);
    std::string command = "ulimit -f 4 && exec '" MAKE_TVR_BINARY "' convert -f";
    PlainRun result = RunWithoutTerminal({{"/bin/sh", "-c", command}, {"PATH=/usr/bin:/bin"}, run.Dir.Path, "", ""});
    EXPECT_TRUE(ExitedWith(result.Status, 1)) << DescribeStatus(result.Status) << "\n" << result.Stderr;
    EXPECT_EQ(result.Stderr, "make_tvr: HERO.tvr: cannot write: the file size limit does not leave room for it\n");
    EXPECT_EQ(ReadFile(run.Path("HERO.tvr")), old);
    EXPECT_EQ(run.Files(), (std::set<std::string>{"HERO.PCX", "HERO.tvr", "make_tvr.cfg"}));
}

// Memory runs out while the frames are taken (1000 frames of 32006 bytes
// in 40 MB of address space): one line, exit 1, the old file whole, never
// the runtime's error screen or an abort.
TEST(ConvertCli, MemoryRunningOutIsAFailureInOneLine) {
#ifdef E2E_SANITIZED
    GTEST_SKIP() << "AddressSanitizer cannot run under an address space limit";
#endif
    ConvertRun run;
    run.Sample();
    WriteFile(run.Path("HERO.tvr"), "old");
    for (int megabytes : {40, 60}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        std::string command = "ulimit -v " + std::to_string(megabytes * 1024) +
                              " && exec '" MAKE_TVR_BINARY "' convert -f --grid 40x25 --frame 400x160 --allow-outside";
        PlainRun result =
            RunWithoutTerminal({{"/bin/sh", "-c", command}, {"PATH=/usr/bin:/bin"}, run.Dir.Path, "", ""});
        EXPECT_TRUE(ExitedWith(result.Status, 1)) << DescribeStatus(result.Status) << "\n" << result.Stderr;
        EXPECT_EQ(result.Stderr.find("make_tvr: "), 0u) << result.Stderr;
        EXPECT_NE(result.Stderr.find("out of memory"), std::string::npos) << result.Stderr;
        EXPECT_EQ(CountLines(result.Stderr), 1) << result.Stderr;
        EXPECT_EQ(ReadFile(run.Path("HERO.tvr")), "old");
    }
}
