// What the commands read and write, run as a shell runs them: no command
// writes over what it reads or over its other output, with -f or not; a
// name taken without -f is never replaced, even by a race; temporaries
// never limit the name; two outputs are put in place all or none; a file
// size limit, a full or closed standard output and memory running out end
// in one make_tvr line and exit 1; "-" and FIFOs are read once, as
// streams; a replaced file keeps its mode; a link to nothing is refused;
// damaged PNGs are named by chunk.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "e2e_support.h"

namespace {

// A folder with the bundled sample (HERO.PCX, make_tvr.cfg) and its
// conversion HERO.tvr; commands run there through the shell, $M the
// program.
struct ShellRun {
    ScratchDir Dir;

    ShellRun() {
        EXPECT_EQ(std::system(("cd '" + Dir.Path + "' && '" MAKE_SAMPLE_BINARY "' >/dev/null && '" MAKE_TVR_BINARY
                               "' convert -f")
                                  .c_str()),
                  0);
    }
    std::string Path(const std::string& name) const { return Dir.Path + "/" + name; }
    PlainRun Shell(const std::string& script, int timeoutMs = 20000) const {
        return RunWithoutTerminal({{"/bin/bash", "-c", script},
                                   {"LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin", "M=" MAKE_TVR_BINARY},
                                   Dir.Path,
                                   "",
                                   ""},
                                  timeoutMs);
    }
};

// The bytes of every regular file named, "" standing for one not there.
std::map<std::string, std::string> Snapshot(const ShellRun& run, const std::vector<std::string>& names) {
    std::map<std::string, std::string> files;
    for (const std::string& name : names) files[name] = Exists(run.Path(name)) ? ReadFile(run.Path(name)) : "";
    return files;
}

const std::string LongName = std::string(251, 'n') + ".tvr";  // 255 bytes

// 1000 frames of 1x1 in layout none (ten zero bytes each): the largest
// count a file holds, and info's text of it is far more than 4 KB.
const std::string ManyFrames = "head -c 10000 /dev/zero > many.tvr; ";

// Standard output a FIFO whose reader has gone, SIGPIPE ignored: every
// write fails with EPIPE.
const std::string ClosedPipe = "mkfifo p; exec 3<>p 4>p; exec 3<&-; trap '' PIPE; ";

}  // namespace

TEST(CommandSafety, TheTableOfCases) {
    struct Case {
        const char* Name;
        std::string Setup;    // shell lines before the command
        std::string Command;  // the command, $M the program
        int Code;
        std::string Says;                    // in the one line on standard error (none for exit 0)
        std::vector<std::string> Unchanged;  // byte for byte, or still not there
        std::string After = "";              // a shell check that must hold afterwards
    };
    const std::string sheet = "$M unpack HERO.tvr -o s.png; ";
    const std::string toTvr = " --frame 32x48 --grid 8x1 --header all -o s.tvr";
    const Case cases[] = {
        // One command's files against one another.
        {"sheet and settings one name", "", "$M unpack HERO.tvr -o s.pcx --config-out s.pcx", 1,
         "the settings (--config-out) would be the sheet (-o) itself", {"s.pcx"}},
        {"sheet and settings one existing file, -f", "cp make_tvr.cfg s.pcx",
         "$M unpack HERO.tvr -o s.pcx --config-out ./s.pcx -f", 1, "would be the sheet (-o) itself", {"s.pcx"}},
        {"the picture as the settings to save", "cp HERO.PCX P.PCX",
         "$M convert P.PCX --config P.PCX --save-config -o o.tvr", 1,
         "the saved settings (--save-config) would be the picture itself", {"P.PCX", "o.tvr"}},
        {"the animation file as the saved settings", "", "$M convert HERO.PCX -o make_tvr.cfg --save-config -f", 1,
         "make_tvr.cfg", {"make_tvr.cfg", "HERO.tvr"}},
        {"unpack's input as its sheet, -f", "cp HERO.tvr h.pcx", "$M unpack h.pcx -o h.pcx -f", 1,
         "the sheet (-o) would be the animation file itself", {"h.pcx"}},
        {"the picture through a link, -f", "ln -s HERO.PCX link.tvr", "$M convert HERO.PCX -o link.tvr -f", 1,
         "would be the picture itself", {"HERO.PCX"}},
        {"the palette as the sheet, -f", "cp HERO.PCX pal.pcx", "$M unpack HERO.tvr --palette pal.pcx -o pal.pcx -f",
         1, "the palette (--palette) would be the sheet (-o) itself", {"pal.pcx"}},
        {"standard input named twice", "", "$M convert - --palette - < HERO.PCX", 1, "standard input",
         {"HERO.tvr"}},
        // Names.
        {"a name of 255 bytes", "", "$M convert HERO.PCX -o " + LongName, 0, "", {}, "cmp " + LongName + " HERO.tvr"},
        {"a name of 255 bytes replaced", "cp make_tvr.cfg " + LongName, "$M convert HERO.PCX -f -o " + LongName, 0,
         "", {}, "cmp " + LongName + " HERO.tvr && [ $(ls -A | wc -l) = 4 ]"},
        // All or nothing.
        {"the settings cannot be written", "",
         "$M unpack HERO.tvr -o p1.png --config-out /nonexistent/x.cfg", 1, "/nonexistent/x.cfg", {"p1.png"}},
        {"the settings cannot be written, -f", "cp make_tvr.cfg p1.png",
         "$M unpack HERO.tvr -o p1.png --config-out /nonexistent/x.cfg -f", 1, "/nonexistent/x.cfg", {"p1.png"}},
        {"standard output full, the settings kept back", "",
         "$M convert HERO.PCX -o - --save-config --time-gap 9 > /dev/full", 1, "standard output", {"make_tvr.cfg"}},
        // Limits, full and closed outputs.
        {"unpack under a file size limit", "", "ulimit -f 4; $M unpack HERO.tvr -o big.pcx", 1,
         "the file size limit does not leave room for it", {"big.pcx"}},
        {"info into a file under a limit of 0", "", "ulimit -f 0; $M info HERO.tvr > out.txt", 1,
         "standard output: cannot write", {}},
        {"info into a full device", ManyFrames, "$M info many.tvr > /dev/full", 1,
         "standard output: cannot write: no space left on the device", {}},
        {"info into a closed pipe", ManyFrames, ClosedPipe + "$M info --json many.tvr >&4", 1,
         "standard output: cannot write", {}},
        {"convert into a full device", "", "$M convert HERO.PCX -o - > /dev/full", 1, "standard output", {}},
        {"unpack into a closed pipe, the settings kept back", "",
         ClosedPipe + "$M unpack HERO.tvr -o - --config-out c.cfg >&4", 1, "standard output", {"c.cfg"}},
        // Sizes an animation file cannot have.
        {"65 MB of zeros", "head -c 65000000 /dev/zero > z.tvr", "$M info --json z.tvr", 1,
         "more than the 1000 frames", {}},
        {"1024 frames of 1x1", "printf '\\0\\0\\0\\0\\xff\\xff\\xff\\xff\\0\\0' > z.tvr; for i in $(seq 10); do cat z.tvr z.tvr > y; mv y z.tvr; done", "$M unpack z.tvr -o z.png", 1, "more than the 1000 frames",
         {"z.png"}},
        {"1000 frames", ManyFrames, "$M info many.tvr | tail -1 | grep -q '^   1000 '", 0, "", {}},
        // Streams.
        {"a FIFO waits for its writer", "mkfifo f",
         "$M info f > out.txt & exec 3>f; cat HERO.tvr >&3; exec 3>&-; wait $!", 0, "", {},
         "grep -q '^frames: 8$' out.txt"},
        {"info from standard input", "", "cat HERO.tvr | $M info - > out.txt", 0, "", {},
         "grep -q '^frames: 8$' out.txt"},
        {"convert from standard input to standard output", "", "cat HERO.PCX | $M convert - > o.tvr", 0, "", {},
         "cmp o.tvr HERO.tvr"},
        {"unpack to standard output", "", "$M unpack - -o - < HERO.tvr > s.png", 0, "", {},
         "$M convert s.png --frame 32x48 --grid 8x1 --header all --position 160,100 --time-gap 5 -o s.tvr && "
         "cmp s.tvr HERO.tvr"},
        // Replacement.
        {"setgid kept, owner first", "cp HERO.tvr m.tvr; [ $(id -u) != 0 ] || chown 1:1 m.tvr; chmod 2755 m.tvr",
         "$M convert HERO.PCX -o m.tvr -f --time-gap 9", 0, "", {},
         "[ $(stat -c %a m.tvr) = 2755 ] && { [ $(id -u) != 0 ] || [ $(stat -c %u:%g m.tvr) = 1:1 ]; }"},
        {"a link to nothing, -f", "ln -s nowhere/x.tvr d.tvr", "$M convert HERO.PCX -o d.tvr -f", 1,
         "a symbolic link that leads to no file", {}, "[ $(readlink d.tvr) = nowhere/x.tvr ] && [ ! -e nowhere ]"},
        {"a link to nothing as the settings", "ln -s gone.cfg d.cfg",
         "$M unpack HERO.tvr -o s.png --config-out d.cfg", 1, "d.cfg: a symbolic link", {"s.png"},
         "[ -L d.cfg ] && [ ! -e gone.cfg ]"},
        {"a live link written through", "cp HERO.tvr t.tvr; ln -s t.tvr l.tvr",
         "$M convert HERO.PCX -o l.tvr -f --time-gap 9", 0, "", {},
         "[ -L l.tvr ] && ! cmp -s t.tvr HERO.tvr && [ $(head -c 2 t.tvr | tail -c 1 | od -An -tu1) = 9 ]"},
        // PNG integrity.
        {"a PNG whose IEND CRC is wrong",
         sheet + "printf '\\x00' | dd of=s.png bs=1 seek=$(( $(stat -c %s s.png) - 1 )) conv=notrunc 2>/dev/null",
         "$M convert s.png" + toTvr, 1, "chunk IEND at offset", {"s.tvr"}},
        {"a PNG without IEND", sheet + "head -c -12 s.png > t.png", "$M convert t.png" + toTvr, 1, "no IEND chunk",
         {"s.tvr"}},
        {"a palette PNG whose IDAT CRC is wrong",
         sheet + "printf '\\x00' | dd of=s.png bs=1 seek=$(( $(stat -c %s s.png) - 13 )) conv=notrunc 2>/dev/null",
         "$M view HERO.tvr --palette s.png", 1, "chunk IDAT at offset", {}},
        // Messages.
        {"a settings file that is no settings file", "", "$M convert HERO.PCX --config /dev/zero -o q.tvr", 1,
         "not a settings file: longer than its 29 bytes", {"q.tvr"}},
        {"a settings file too short", "head -c 10 make_tvr.cfg > short.cfg",
         "$M convert HERO.PCX --config short.cfg -o q.tvr", 1, "not a settings file: 10 bytes, not 29", {"q.tvr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ShellRun run;
        PlainRun setup = run.Shell(c.Setup);
        ASSERT_TRUE(ExitedWith(setup.Status, 0)) << DescribeStatus(setup.Status) << setup.Stderr;
        const auto before = Snapshot(run, c.Unchanged);
        PlainRun result = run.Shell(c.Command);
        EXPECT_TRUE(ExitedWith(result.Status, c.Code)) << DescribeStatus(result.Status) << "\n" << result.Stderr;
        if (c.Code == 0) {
            EXPECT_EQ(result.Stderr, "");
        } else {
            EXPECT_EQ(CountLines(result.Stderr), 1) << result.Stderr;
            EXPECT_EQ(result.Stderr.find("make_tvr: "), 0u) << result.Stderr;
            EXPECT_NE(result.Stderr.find(c.Says), std::string::npos) << result.Stderr;
        }
        EXPECT_EQ(Snapshot(run, c.Unchanged), before);
        if (!c.After.empty()) {
            PlainRun check = run.Shell(c.After);
            EXPECT_TRUE(ExitedWith(check.Status, 0)) << c.After << "\n" << check.Stderr;
        }
        // No temporary of ours is left.
        PlainRun left = run.Shell("ls -A | grep -c make_tvr- || true");
        EXPECT_EQ(left.Stdout, "0\n");
    }
}

// Two runs creating one name at once, without -f: every time exactly one
// writes it and the other says it exists; the file is whole.
TEST(CommandSafety, TwoRunsCreatingOneNameOneWins) {
    ShellRun run;
    const std::string script =
        "wins=0; for i in $(seq 100); do rm -f new.tvr;"
        " $M convert HERO.PCX -o new.tvr 2>e1 & a=$!; $M convert HERO.PCX -o new.tvr 2>e2 & b=$!;"
        " wait $a; ra=$?; wait $b; rb=$?;"
        " [ $((ra + rb)) = 1 ] || { echo \"run $i: $ra $rb\"; cat e1 e2; exit 1; };"
        " cat e1 e2 | grep -q 'new.tvr: already exists' || { echo \"run $i: no message\"; exit 1; };"
        " cmp -s new.tvr HERO.tvr || { echo \"run $i: not whole\"; exit 1; };"
        " done";
    PlainRun result = run.Shell(script, 120000);
    EXPECT_TRUE(ExitedWith(result.Status, 0)) << DescribeStatus(result.Status) << "\n"
                                              << result.Stdout << result.Stderr;
}

// Memory too short for the file read: one line, exit 1, never an abort,
// for info, view and unpack alike. The limit is the least under which the
// program starts at all, plus a little: far below the 50 MB file.
TEST(CommandSafety, LowAddressSpaceLimitIsOneLine) {
#ifdef E2E_SANITIZED
    GTEST_SKIP() << "AddressSanitizer cannot run under an address space limit";
#endif
    ShellRun run;
    // A valid file of 770 frames of 16x8191 (blocks of 65534 bytes) in
    // layout none: reading it needs its 50 MB.
    PlainRun made = run.Shell(
        "printf '\\x0f\\x00\\xfe\\x1f' > b; head -c 65530 /dev/zero >> b;"
        " for i in $(seq 770); do cat b; done > big.tvr; rm b");
    ASSERT_TRUE(ExitedWith(made.Status, 0)) << made.Stderr;
    PlainRun least = run.Shell(
        "for kb in $(seq 10000 2000 200000); do (ulimit -v $kb; $M info HERO.tvr) >/dev/null 2>&1 && "
        "{ echo $kb; exit 0; }; done; exit 1");
    ASSERT_TRUE(ExitedWith(least.Status, 0)) << "the program never started";
    const std::string limit = std::to_string(std::stoi(least.Stdout) + 8000);
    ASSERT_TRUE(ExitedWith(run.Shell("$M info big.tvr | grep -q '^frames: 770$'").Status, 0));
    for (const std::string command : {"info big.tvr", "view big.tvr", "unpack big.tvr -o big.pcx"}) {
        SCOPED_TRACE(command);
        PlainRun result = run.Shell("ulimit -v " + limit + "; $M " + command + " < /dev/null");
        EXPECT_TRUE(ExitedWith(result.Status, 1)) << DescribeStatus(result.Status) << "\n" << result.Stderr;
        EXPECT_EQ(CountLines(result.Stderr), 1) << result.Stderr;
        EXPECT_NE(result.Stderr.find("out of memory"), std::string::npos) << result.Stderr;
    }
    EXPECT_FALSE(Exists(run.Path("big.pcx")));
}
