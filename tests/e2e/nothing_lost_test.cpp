// Nothing the user already has is lost, and their terminal is never left
// broken: a file is replaced whole or not at all, whatever ends the program
// while it is written (SIGKILL, a full disk, a file size limit, a second
// instance writing the same name); every signal that ends the process gives
// the terminal back; memory running out anywhere ends in 203; the overwrite
// warning sees every spelling of the name; TERM is never sent raw.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "fault_session.h"
#include "support/faults.h"

namespace {

using Clock = std::chrono::steady_clock;

// 100 frames of 256x511 pixels: blocks of 65414 bytes, a 6.5 MB file.
constexpr int16_t BigWidth = 256, BigHeight = 511, BigColumns = 10, BigRows = 10;
constexpr size_t BigFileSize = 3 + 100 * (4 + 65414);

// Whether the program holds a file in dir open other than the picture:
// during the capture, only the animation file being written (unnamed yet,
// one of ours, or, written in place, HERO.tvr itself).
bool WritingBeside(pid_t pid, const std::string& dir) {
    std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* listing = opendir(fds.c_str());
    if (!listing) return false;
    bool found = false;
    while (dirent* entry = readdir(listing)) {
        char target[PATH_MAX];
        ssize_t n = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        std::string path(target, static_cast<size_t>(n));
        if (path.rfind(dir + "/", 0) == 0 && path != dir + "/HERO.PCX") found = true;
    }
    closedir(listing);
    return found;
}

// The program at the capture of a big grid, every frame key typed.
void StartBigConversion(Session& run, bool oldFile) {
    run.Sample();
    WriteFile(run.Path("make_tvr.cfg"), Settings("HERO", BigWidth, BigHeight, BigColumns, BigRows));
    run.ToMenu();
    run.ToCapture(oldFile);
    run.Terminal->Text(std::string(BigColumns * BigRows, 'k'));
}

// Until the program has begun to write a file beside dir's files, reading
// the terminal meanwhile; false when it ended or timeoutMs passed first.
bool WaitForWriting(PtyTerminal& terminal, const std::string& dir, int timeoutMs = 30000) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        if (WritingBeside(terminal.Pid(), dir)) return true;
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(terminal.Pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == terminal.Pid())
            return false;
        terminal.Pump(1);
    }
    return false;
}

// Whether the file system of dir has unnamed files (O_TMPFILE).
bool HasUnnamedFiles(const std::string& dir) {
    int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Killed at random moments while a big animation file replaces an old one:
// by SIGKILL, by two SIGTERMs (the second ends at once), by SIGUSR1. After
// every run the directory holds the old file whole or the new one whole,
// and nothing else of ours. (Before, the file was truncated first and the
// kill left a fragment where the old file was.)
TEST(NothingLost, KilledWhileTheAnimationFileIsWritten) {
    const std::string old = std::string(300 * 1024, 'o') + OldAnimation;
    // A run left alone: the new file, and how long its write takes.
    std::string fresh;
    int64_t writeUs = 0;
    {
        Session run;
        StartBigConversion(run, false);
        ASSERT_TRUE(WaitForWriting(*run.Terminal, run.Dir.Path));
        auto start = Clock::now();
        std::optional<int> status = run.Terminal->WaitExit(30000);
        writeUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        ASSERT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
        fresh = run.File("HERO.tvr");
        ASSERT_EQ(fresh.size(), BigFileSize);
    }
    struct Ending {
        const char* Name;
        std::vector<int> Signals;  // sent one after the other
    };
    const Ending endings[] = {{"SIGKILL", {SIGKILL}}, {"two SIGTERMs", {SIGTERM, SIGTERM}}, {"SIGUSR1", {SIGUSR1}}};
    std::mt19937 random(12);
    std::uniform_int_distribution<int64_t> moment(0, writeUs * 5 / 4);
    int oldKept = 0, newWhole = 0;
    for (int i = 0; i < 15; ++i) {
        const Ending& ending = endings[i % 3];
        int64_t delayUs = moment(random);
        SCOPED_TRACE(std::string(ending.Name) + " " + std::to_string(delayUs) + " us into the write");
        Session run;
        WriteFile(run.Path("HERO.tvr"), old);
        StartBigConversion(run, true);
        ASSERT_TRUE(WaitForWriting(*run.Terminal, run.Dir.Path));
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        for (int signal : ending.Signals) run.Terminal->Signal(signal);
        std::optional<int> status = run.Terminal->WaitExit(30000);
        ASSERT_TRUE(status.has_value());
        // A file system without unnamed files keeps the named new file a
        // SIGKILL interrupts, until the next replacement of HERO.tvr.
        std::vector<std::string> left = DirectoryEntries(run.Dir.Path);
        if (!HasUnnamedFiles(run.Dir.Path))
            std::erase_if(left, [](const std::string& name) { return name.rfind(".HERO.tvr.make_tvr-", 0) == 0; });
        EXPECT_EQ(left, Sorted({"HERO.PCX", "HERO.tvr", "make_tvr.cfg"}));
        std::string now = run.File("HERO.tvr");
        if (now == old) {
            ++oldKept;
        } else {
            EXPECT_TRUE(now == fresh) << "HERO.tvr is neither file whole: " << now.size() << " bytes";
            newWhole += now == fresh;
        }
        if (ending.Signals[0] != SIGKILL) {
            EXPECT_TRUE(TerminalRestored(*run.Terminal));
        }
    }
    std::printf("old file kept %d times, new file whole %d times (write %ld us)\n", oldKept, newWhole,
                static_cast<long>(writeUs));
}

// Two instances convert to the same name in one folder, their writes
// overlapping: the first is held (SIGSTOP) once its write has begun, the
// second converts a grid of another size meanwhile, then the first goes
// on. The result is one of the two files, byte for byte (the first's: the
// later rename wins), and both end well. (Before, the second truncated the
// file the first was writing: neither file, and both exited 0.)
TEST(NothingLost, TwoInstancesConvertingToOneName) {
    const std::string settingsA = Settings("HERO", BigWidth, BigHeight, BigColumns, BigRows);
    const std::string settingsB = Settings("HERO", 32, 48, 4, 2);
    std::string fileA;
    {
        Session alone;
        StartBigConversion(alone, false);
        std::optional<int> status = alone.Terminal->WaitExit(30000);
        ASSERT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
        fileA = alone.File("HERO.tvr");
    }

    Session a, b;
    b.Directory = a.Directory;
    StartBigConversion(a, false);
    ASSERT_TRUE(WaitForWriting(*a.Terminal, a.Directory));
    a.Terminal->Signal(SIGSTOP);
    WriteFile(b.Path("make_tvr.cfg"), settingsB);
    b.ToMenu();
    b.Convert();
    // The warning comes only where the first one's file is already there
    // under its name (written in place).
    auto warned = [&] { return b.Terminal->Row(14).find("already exist") != std::string::npos; };
    auto capturing = [&] { return b.Terminal->Row(21).find("CONVERT TAVREL") == std::string::npos; };
    ASSERT_TRUE(b.Terminal->WaitFor([&] { return warned() || capturing(); }));
    if (warned()) b.Terminal->Text("o");
    ASSERT_TRUE(b.Terminal->WaitFor(capturing));
    b.FrameKeys(8);
    std::optional<int> statusB = b.Terminal->WaitExit(20000);
    a.Terminal->Signal(SIGCONT);
    std::optional<int> statusA = a.Terminal->WaitExit(20000);
    EXPECT_TRUE(ExitedWith(statusA, 0)) << DescribeStatus(statusA) << a.Stderr();
    EXPECT_TRUE(ExitedWith(statusB, 0)) << DescribeStatus(statusB) << b.Stderr();
    std::string result = a.File("HERO.tvr");
    EXPECT_TRUE(result == fileA) << "not the first instance's file: " << result.size() << " bytes, not "
                                 << fileA.size();
    EXPECT_EQ(DirectoryEntries(a.Directory), Sorted({"HERO.PCX", "HERO.tvr", "make_tvr.cfg"}));
}

// make_tvr.cfg cannot be written at all (a file size limit of 0): the stop
// with 101 when the settings are saved, and the settings file as it was,
// or still absent. (Before, it was left at 0 bytes.)
TEST(NothingLost, SettingsFileUnderAFileSizeLimitOfZero) {
    for (bool oldFile : {true, false}) {
        SCOPED_TRACE(oldFile ? "make_tvr.cfg there" : "no make_tvr.cfg");
        Session run;
        run.Sample();
        if (!oldFile) unlink(run.Path("make_tvr.cfg").c_str());
        const std::string settings = oldFile ? run.File("make_tvr.cfg") : "";
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit none = saved;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);  // the program inherits it
        run.ToMenu();
        setrlimit(RLIMIT_FSIZE, &saved);
        run.Convert();
        std::optional<int> status = run.Terminal->WaitExit();
        // (Standard error, a file here, is under the same limit.)
        EXPECT_TRUE(ExitedWith(status, 101)) << DescribeStatus(status);
        EXPECT_TRUE(TerminalRestored(*run.Terminal));
        if (oldFile) {
            EXPECT_EQ(run.File("make_tvr.cfg"), settings);
            EXPECT_EQ(DirectoryEntries(run.Dir.Path), Sorted({"HERO.PCX", "make_tvr.cfg"}));
        } else {
            EXPECT_EQ(DirectoryEntries(run.Dir.Path), Sorted({"HERO.PCX"}));
        }
    }
}

// Every signal whose default action ends the process, in the menu and in
// the capture: the terminal is back, the process ends by that signal (128 +
// the signal to a shell), and no file of the user's is touched. (Before,
// these left the alternate screen on, echo and line mode off.)
TEST(NothingLost, EveryFatalSignalInTheMenuAndTheCapture) {
    const std::pair<int, const char*> signals[] = {
        {SIGTRAP, "SIGTRAP"},   {SIGXCPU, "SIGXCPU"},     {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
        {SIGALRM, "SIGALRM"},   {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}, {SIGPWR, "SIGPWR"},
        {SIGSYS, "SIGSYS"},     {SIGSTKFLT, "SIGSTKFLT"}, {SIGIO, "SIGIO"},     {SIGRTMIN, "SIGRTMIN"},
        {SIGRTMAX, "SIGRTMAX"}, {SIGBUS, "SIGBUS"},       {SIGFPE, "SIGFPE"},   {SIGILL, "SIGILL"},
    };
    for (bool capture : {false, true}) {
        for (auto [signal, name] : signals) {
            SCOPED_TRACE(std::string(name) + (capture ? " during the capture" : " in the menu"));
            std::optional<int> status = SignalInTheMenuOrTheCapture(signal, capture, true);
            EXPECT_TRUE(EndedBySignal(status, signal)) << DescribeStatus(status);
        }
    }
}

// The overwrite warning comes whenever a spelling of HERO.TVR that the
// lookup matches can be written, and the file then replaced is the one the
// lookup of HERO.tvr finds. (Before, a read-only HERO.TVR beside a
// writable HERO.tvr hid the warning, and HERO.tvr was overwritten.)
TEST(NothingLost, TheOverwriteWarningSeesEverySpelling) {
    struct Case {
        const char* Name;
        std::vector<std::pair<std::string, mode_t>> Files;  // there before, with their modes
        bool Overwrite;                                     // else Esc at the warning
        std::string Replaced;                               // "" when nothing is
    };
    const Case cases[] = {
        {"read-only HERO.TVR, writable HERO.tvr", {{"HERO.TVR", 0444}, {"HERO.tvr", 0644}}, true, "HERO.tvr"},
        {"read-only HERO.TVR, writable HERO.tvr, Esc", {{"HERO.TVR", 0444}, {"HERO.tvr", 0644}}, false, ""},
        {"only hero.TvR", {{"hero.TvR", 0644}}, true, "hero.TvR"},
        {"writable HERO.TVR, read-only HERO.tvr", {{"HERO.TVR", 0644}, {"HERO.tvr", 0444}}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Session run;
        run.Sample();
        for (const auto& [name, mode] : c.Files) {
            WriteFile(run.Path(name), OldAnimation + " " + name);
            chmod(run.Path(name).c_str(), mode);
        }
        run.ToMenu();
        run.Convert();
        ASSERT_TRUE(run.Terminal->WaitForText(14, "already exist")) << run.Terminal->Row(14);
        if (!c.Overwrite) {
            run.Terminal->Key(VTERM_KEY_ESCAPE);
        } else {
            run.Terminal->Text("o");
            ASSERT_TRUE(run.Terminal->WaitFor(
                [&] { return run.Terminal->Row(21).find("CONVERT TAVREL") == std::string::npos; }));
            run.FrameKeys(8);
        }
        std::optional<int> status = run.Terminal->WaitExit(20000);
        // A read-only file the lookup finds cannot be replaced: access denied.
        int code = c.Overwrite && c.Replaced.empty() ? DosAccessDeniedCode : 0;
        EXPECT_TRUE(ExitedWith(status, code)) << DescribeStatus(status) << run.Stderr();
        EXPECT_TRUE(TerminalRestored(*run.Terminal));
        for (const auto& [name, mode] : c.Files) {
            if (name == c.Replaced) {
                EXPECT_TRUE(run.File(name) == ReadFile(SAMPLE_GOLDEN)) << name << " is not the new file";
            } else {
                EXPECT_EQ(run.File(name), OldAnimation + " " + name);
            }
        }
        std::vector<std::string> expected = {"HERO.PCX", "make_tvr.cfg"};
        for (const auto& file : c.Files) expected.push_back(file.first);
        EXPECT_EQ(DirectoryEntries(run.Dir.Path), Sorted(expected));
        for (const auto& file : c.Files) chmod(run.Path(file.first).c_str(), 0644);
    }
}

// TERM naming no terminfo entry, with escape sequences and other control
// bytes in it: the program runs on a fallback entry and afterwards says so
// in one line on standard error, TERM's control bytes shown escaped; the
// bytes of TERM are never sent to the terminal or to standard error as
// they are. (Before, the message copied TERM raw.)
TEST(NothingLost, TermWithControlBytesIsShownEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"\x1b]2;owned\x07", "\\x1B]2;owned\\x07"},
        {"xterm\x1b[2J\x1b[H", "xterm\\x1B[2J\\x1B[H"},
        {"vt\x9b"
         "31m",
         "vt\\x9B31m"},
        {"two\nlines", "two\\x0Alines"},
    };
    for (const auto& [term, shown] : cases) {
        SCOPED_TRACE(shown);
        Session run;
        run.Sample();
        const std::string settings = run.File("make_tvr.cfg");
        run.Start({"TERM=" + term, "LC_ALL=C.UTF-8", "HOME=" + run.Dir.Path});
        ASSERT_TRUE(run.Terminal->WaitForText(2, "DWX Advanture Making Tool :: Tavrel Maker")) << run.Terminal->Row(2);
        run.Terminal->Text("x");
        ASSERT_TRUE(run.Terminal->WaitForText(21, "CONVERT TAVREL")) << run.Terminal->Row(21);
        run.Terminal->Key(VTERM_KEY_ESCAPE);
        std::optional<int> status = run.Terminal->WaitExit();
        EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
        EXPECT_TRUE(TerminalRestored(*run.Terminal));
        std::string error = run.Stderr();
        EXPECT_EQ(CountLines(error), 1) << error;
        EXPECT_NE(error.find("\"" + shown + "\" has no terminfo entry"), std::string::npos) << error;
        for (size_t i = 0; i + 1 < error.size(); ++i) {
            unsigned char byte = static_cast<unsigned char>(error[i]);
            EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << "byte " << static_cast<int>(byte) << " at " << i;
        }
        EXPECT_EQ(run.Terminal->Output().find(term), std::string::npos) << "TERM was sent to the terminal";
        EXPECT_EQ(run.File("make_tvr.cfg"), settings);
    }
}

// The address space runs short from the menu on, by a little or by a lot,
// and the conversion goes on into the graphics screen, where the front end
// and the graphics library allocate. Wherever memory runs out (the
// program's heap, the front end's buffers, GLib), the run ends in the
// error stop with 203 and the terminal back, or, with enough, converts;
// it never ends by a signal or an abort. (Before, a std::bad_alloc in the
// front end aborted and a GLib allocation trapped, the terminal broken.)
TEST(NothingLost, LowAddressSpaceLimitsEndIn203) {
#ifdef E2E_SANITIZED
    GTEST_SKIP() << "AddressSanitizer cannot run under an address space limit";
#endif
    int stopped = 0;
    for (size_t headroomKb : {0, 256, 4096, 16384, 131072}) {
        SCOPED_TRACE(std::to_string(headroomKb) + " KB above what the menu holds");
        Session run;
        run.Sample();
        WriteFile(run.Path("HERO.tvr"), OldAnimation);
        run.ToMenu();
        std::ifstream statm("/proc/" + std::to_string(run.Terminal->Pid()) + "/statm");
        size_t pages = 0;
        statm >> pages;
        ASSERT_GT(pages, 0u);
        rlimit limit{pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + headroomKb * 1024, RLIM_INFINITY};
        ASSERT_EQ(prlimit(run.Terminal->Pid(), RLIMIT_AS, &limit, nullptr), 0);
        run.Convert();
        run.Terminal->WaitForText(14, "already exist", 2000);
        run.Terminal->Text("o");
        run.Terminal->Pump(200);
        for (int i = 0; i < 8; ++i) {
            run.Terminal->Text("k");
            run.Terminal->Pump(30);
        }
        std::optional<int> status = run.Terminal->WaitExit(20000);
        ASSERT_TRUE(status && WIFEXITED(*status)) << DescribeStatus(status) << "\n" << run.Stderr();
        int code = WEXITSTATUS(*status);
        EXPECT_TRUE(code == 203 || code == 0) << code << "\n" << run.Stderr();
        EXPECT_TRUE(TerminalRestored(*run.Terminal));
        if (code == 203) {
            ++stopped;
            EXPECT_EQ(run.Stderr().find(RuntimeError(203)), 0u) << run.Stderr();
            EXPECT_EQ(run.File("HERO.tvr"), OldAnimation);
        } else {
            EXPECT_TRUE(run.File("HERO.tvr") == ReadFile(SAMPLE_GOLDEN));
        }
    }
    EXPECT_GT(stopped, 0) << "no limit was low enough to run out";
}
