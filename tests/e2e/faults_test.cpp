// The real program in front of a hostile machine: a disk that fills while
// the animation file is written, a file system that changes or turns
// read-only under the capture, memory that runs out, signals from outside,
// a terminal that is resized, too small, not UTF-8, or floods the program
// with garbage. However it ends, it ends with the right code, the terminal
// is as the user had it, and no file is lost or half written that the user
// did not agree to replace.
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "e2e_support.h"
#include "fault_session.h"
#include "support/faults.h"

// The disk fills while the animation file is replaced: the error stop with
// 101, its line on standard error after the terminal is back, the settings
// saved before it intact, an old animation file whole (or none where there
// was none), and nothing of the new one left in the directory.
TEST(Faults, FullDiskWhileWritingTheAnimationFile) {
    struct Case {
        const char* Name;
        bool Tmpfs;    // a real full disk; else a file size limit stands in
        bool OldFile;  // a 200 KB HERO.tvr is there before
    };
    const Case cases[] = {
        {"full tmpfs", true, false},
        {"full tmpfs, old file", true, true},
        {"file size limit", false, false},
        {"file size limit, old file", false, true},
    };
    const std::string old = std::string(200 * 1024, 'o') + OldAnimation;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Session run;
        if (c.Tmpfs) {
            if (!PrivateMounts() || mount("tmpfs", run.Dir.Path.c_str(), "tmpfs", 0, "size=1m") != 0) {
                std::printf("skipped: cannot mount a tmpfs here\n");
                continue;
            }
            run.Mounted = run.Dir.Path;
        }
        run.Sample();
        if (c.OldFile) WriteFile(run.Path("HERO.tvr"), old);
        const std::string settings = run.File("make_tvr.cfg");
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        if (!c.Tmpfs) {
            rlimit limit = saved;
            limit.rlim_cur = 1000;            // the animation file needs 12355 bytes
            setrlimit(RLIMIT_FSIZE, &limit);  // the program inherits it
        }
        run.ToMenu();
        setrlimit(RLIMIT_FSIZE, &saved);
        if (c.Tmpfs) {
            // Fill the disk while the program waits in the menu, all but the
            // page the new settings file takes (the old one's comes free).
            std::string block(4096, 'f');
            int fd = open(run.Path("filler").c_str(), O_WRONLY | O_CREAT, 0644);
            off_t size = 0;
            for (ssize_t n; (n = write(fd, block.data(), block.size())) > 0;) size += n;
            ASSERT_EQ(ftruncate(fd, std::max<off_t>(size - 4096, 0)), 0);
            close(fd);
        }
        run.ToCapture(c.OldFile);
        run.FrameKeys(8);
        std::optional<int> status = run.Terminal->WaitExit(20000);
        EXPECT_TRUE(ExitedWith(status, 101)) << DescribeStatus(status) << "\n" << run.Stderr();
        EXPECT_EQ(run.Stderr().find(RuntimeError(101)), 0u) << run.Stderr();
        EXPECT_NE(run.Stderr().find("HERO.tvr"), std::string::npos) << run.Stderr();
        EXPECT_TRUE(TerminalRestored(*run.Terminal));
        EXPECT_EQ(run.File("make_tvr.cfg"), settings);
        std::vector<std::string> expected = {"HERO.PCX", "make_tvr.cfg"};
        if (c.OldFile) expected.push_back("HERO.tvr");
        if (c.Tmpfs) expected.push_back("filler");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(DirectoryEntries(run.Dir.Path), expected);
        if (c.OldFile) {
            EXPECT_TRUE(run.File("HERO.tvr") == old) << "the old file is not whole";
        }
    }
}

// The animation file cannot be created: an existing one stays byte for
// byte, the stop has the system's code, and the terminal is back. The
// last rows change the disk while the capture waits for its keys.
TEST(Faults, AnimationFileThatCannotBeCreated) {
    struct Case {
        const char* Name;
        int Code;
        bool OldFile;              // HERO.tvr exists before the run (and is kept)
        bool Warning;              // the program can open it, so it warns first
        bool (*Before)(Session&);  // before the start; false: the machine cannot
        bool (*During)(Session&);  // while the capture waits
    };
    auto nothing = [](Session&) { return true; };
    const Case cases[] = {
        {"immutable existing file", DosAccessDeniedCode, true, false,
         [](Session& r) { return SetImmutable(r.Path("HERO.tvr"), true); }, nothing},
        {"read-only existing file", DosAccessDeniedCode, true, false,
         [](Session& r) { return chmod(r.Path("HERO.tvr").c_str(), 0444) == 0; }, nothing},
        {"the file system turns read-only", DosAccessDeniedCode, true, true,
         [](Session& r) {
             if (!PrivateMounts() || mount(r.Dir.Path.c_str(), r.Dir.Path.c_str(), nullptr, MS_BIND, nullptr) != 0)
                 return false;
             r.Mounted = r.Dir.Path;
             return true;
         },
         [](Session& r) {
             return mount(nullptr, r.Dir.Path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
         }},
        {"its directory is taken away", DosPathNotFoundCode, false, false,
         [](Session& r) {
             // The name carries the directory: SUB/HERO, picture and all.
             WriteFile(r.Path("make_tvr.cfg"), Settings("SUB/HERO", 32, 48, 4, 2));
             return mkdir(r.Path("SUB").c_str(), 0755) == 0 &&
                    rename(r.Path("HERO.PCX").c_str(), r.Path("SUB/HERO.PCX").c_str()) == 0;
         },
         [](Session& r) { return rename(r.Path("SUB").c_str(), r.Path("GONE").c_str()) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Session run;
        run.Sample();
        if (c.OldFile) WriteFile(run.Path("HERO.tvr"), OldAnimation);
        if (!c.Before(run)) {
            std::printf("skipped: %s\n", c.Name);
            continue;
        }
        run.ToMenu();
        run.ToCapture(c.Warning);
        run.FrameKeys(1);
        ASSERT_TRUE(c.During(run));
        run.FrameKeys(7);
        std::optional<int> status = run.Terminal->WaitExit(20000);
        SetImmutable(run.Path("HERO.tvr"), false);
        EXPECT_TRUE(ExitedWith(status, c.Code)) << DescribeStatus(status) << "\n" << run.Stderr();
        EXPECT_EQ(run.Stderr().find(RuntimeError(c.Code)), 0u) << run.Stderr();
        EXPECT_TRUE(TerminalRestored(*run.Terminal));
        if (c.OldFile) {
            EXPECT_EQ(run.File("HERO.tvr"), OldAnimation);
        } else {
            EXPECT_FALSE(Exists(run.Path("HERO.tvr")));
            EXPECT_FALSE(Exists(run.Path("GONE/HERO.tvr")));
        }
        chmod(run.Path("HERO.tvr").c_str(), 0644);
    }
}

// The host's memory runs out during the capture: the address space of the
// running program is limited from outside once it waits in the menu, 8 MB
// above what it holds, and the grid needs 32 MB of blocks (1000 frames of
// 32006 bytes). The stop is 203, the animation file untouched. (Before,
// the graphics screen hung waiting for drawing threads that could not
// start, and then, with one thread, the stack found no room to grow and the
// program died of SIGSEGV. AddressSanitizer needs far more address space
// than any such limit leaves.)
TEST(Faults, MemoryRunsOutDuringTheCapture) {
#ifdef E2E_SANITIZED
    GTEST_SKIP() << "AddressSanitizer cannot run under an address space limit";
#endif
    Session run;
    run.Sample();
    WriteFile(run.Path("make_tvr.cfg"), Settings("HERO", 400, 160, 40, 25));
    WriteFile(run.Path("HERO.tvr"), OldAnimation);
    run.ToMenu();
    std::ifstream status("/proc/" + std::to_string(run.Terminal->Pid()) + "/statm");
    size_t pages = 0;
    status >> pages;
    ASSERT_GT(pages, 0u);
    rlimit limit{pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + (size_t{8} << 20), RLIM_INFINITY};
    ASSERT_EQ(prlimit(run.Terminal->Pid(), RLIMIT_AS, &limit, nullptr), 0);
    run.ToCapture(true);
    run.Terminal->Text(std::string(400, 'k'));
    std::optional<int> end = run.Terminal->WaitExit(30000);
    EXPECT_TRUE(ExitedWith(end, 203)) << DescribeStatus(end) << "\n" << run.Stderr();
    EXPECT_EQ(run.Stderr().find(RuntimeError(203)), 0u) << run.Stderr();
    EXPECT_TRUE(TerminalRestored(*run.Terminal));
    EXPECT_EQ(run.File("HERO.tvr"), OldAnimation);
}

// Signals from outside in the menu and during the capture: the orderly
// ones end with 128 + the signal through the exit path, the fatal ones by
// the signal itself; the terminal is back either way, the settings file is
// as it was, and no animation file is written or touched.
TEST(Faults, SignalsInTheMenuAndDuringTheCapture) {
    const std::pair<int, const char*> signals[] = {
        {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}};
    for (bool capture : {false, true}) {
        for (bool oldFile : {false, true}) {
            for (auto [signal, name] : signals) {
                SCOPED_TRACE(std::string(name) + (capture ? " during the capture" : " in the menu") +
                             (oldFile ? ", HERO.tvr there" : ""));
                std::optional<int> status = SignalInTheMenuOrTheCapture(signal, capture, oldFile);
                bool orderly = signal == SIGINT || signal == SIGTERM || signal == SIGHUP;
                if (orderly) {
                    EXPECT_TRUE(ExitedWith(status, 128 + signal)) << DescribeStatus(status);
                } else {
                    EXPECT_TRUE(EndedBySignal(status, signal)) << DescribeStatus(status);
                }
            }
        }
    }
}

// PC colour 3 (cyan, the bar's background) is the terminal's colour 6.
bool BarOn(const PtyTerminal& terminal, int item) {
    VTermScreenCell cell = terminal.Cell(5 + item, 44);
    return VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == 6;
}

bool NoticeShown(const PtyTerminal& terminal) {
    for (int row = 0; row < terminal.Rows(); ++row)
        if (terminal.Row(row).find("80x25") != std::string::npos) return true;
    return false;
}

// Resized during the menu: too small, the notice stands and keys wait;
// back at 80x25 (or larger), the whole screen returns and the keys typed
// meanwhile have their effect, none lost and none doubled.
TEST(Faults, ResizedDuringTheMenu) {
    Session run;
    run.Sample();
    const std::string settings = run.File("make_tvr.cfg");
    run.ToMenu();
    ASSERT_TRUE(run.Terminal->WaitFor([&] { return BarOn(*run.Terminal, 1); }));

    run.Terminal->Resize(20, 60);
    ASSERT_TRUE(run.Terminal->WaitFor([&] { return NoticeShown(*run.Terminal); }));
    EXPECT_TRUE(run.Terminal->WaitFor([&] {
        for (int row = 0; row < 20; ++row)
            if (run.Terminal->Row(row).find("60x20") != std::string::npos) return true;
        return false;
    }));
    run.Terminal->Key(VTERM_KEY_DOWN);
    run.Terminal->Key(VTERM_KEY_DOWN);
    run.Terminal->Pump(300);
    EXPECT_TRUE(NoticeShown(*run.Terminal));

    run.Terminal->Resize(30, 100);
    ASSERT_TRUE(run.Terminal->WaitForText(21, "CONVERT TAVREL")) << run.Terminal->Row(21);
    EXPECT_TRUE(run.Terminal->WaitForText(2, "DWX Advanture Making Tool :: Tavrel Maker"));
    EXPECT_TRUE(run.Terminal->WaitFor([&] { return BarOn(*run.Terminal, 3); })) << "the two Downs typed while small";

    run.Terminal->Resize(25, 80);
    run.Terminal->Key(VTERM_KEY_UP);
    EXPECT_TRUE(run.Terminal->WaitFor([&] { return BarOn(*run.Terminal, 2); }));
    EXPECT_TRUE(run.Terminal->WaitForText(21, "CONVERT TAVREL"));
    run.Terminal->Key(VTERM_KEY_ESCAPE);
    std::optional<int> status = run.Terminal->WaitExit();
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
    EXPECT_TRUE(TerminalRestored(*run.Terminal));
    EXPECT_EQ(run.File("make_tvr.cfg"), settings);
}

// Resized during the capture, down below 80x25 and up again: every frame
// still takes exactly one key, and the file is the golden one.
TEST(Faults, ResizedDuringTheCapture) {
    Session run;
    run.Sample();
    run.ToMenu();
    run.ToCapture(false);
    run.FrameKeys(2);
    run.Terminal->Resize(12, 40);
    ASSERT_TRUE(run.Terminal->WaitFor([&] { return NoticeShown(*run.Terminal); }));
    run.FrameKeys(3);  // they wait
    run.Terminal->Pump(300);
    EXPECT_FALSE(Exists(run.Path("HERO.tvr")));
    run.Terminal->Resize(40, 132);
    EXPECT_TRUE(run.Terminal->WaitFor([&] { return !NoticeShown(*run.Terminal); }));
    run.Terminal->Resize(25, 80);
    run.FrameKeys(3);
    std::optional<int> status = run.Terminal->WaitExit(20000);
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << run.Stderr();
    EXPECT_EQ(run.File("HERO.tvr"), ReadFile(SAMPLE_GOLDEN));
    EXPECT_TRUE(TerminalRestored(*run.Terminal));
}

// Started in a terminal smaller than 80x25: the notice, and the keys typed
// wait; once it is large enough the program goes on from where they lead.
TEST(Faults, StartedInATerminalThatIsTooSmall) {
    Session run;
    run.Start({}, 24, 79);
    ASSERT_TRUE(run.Terminal->WaitFor([&] { return NoticeShown(*run.Terminal); }));
    run.Terminal->Text("x");  // leaves the title screen
    run.Terminal->Key(VTERM_KEY_DOWN);
    run.Terminal->Pump(300);
    EXPECT_TRUE(NoticeShown(*run.Terminal));
    run.Terminal->Resize(25, 80);
    ASSERT_TRUE(run.Terminal->WaitForText(21, "CONVERT TAVREL")) << run.Terminal->Row(21);
    EXPECT_TRUE(run.Terminal->WaitFor([&] { return BarOn(*run.Terminal, 2); }));
    run.Terminal->Key(VTERM_KEY_ESCAPE);
    std::optional<int> status = run.Terminal->WaitExit();
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
    EXPECT_TRUE(TerminalRestored(*run.Terminal));
    EXPECT_FALSE(Exists(run.Path("make_tvr.cfg")));
}

// Locales that are not UTF-8: the screens come in plain bytes the terminal
// can show (nothing above 7Fh is sent), and the program works as ever. A
// terminal it cannot drive is refused at once with one line, and nothing
// of the user's is touched.
TEST(Faults, LocalesThatAreNotUtf8AndTerminalsThatCannotBeDriven) {
    struct Case {
        std::vector<std::string> Environment;
        bool Refused;
    };
    const Case cases[] = {
        {{"TERM=xterm-256color", "LC_ALL=C"}, false},
        {{"TERM=xterm-256color", "LANG=POSIX"}, false},
        {{"TERM=xterm", "LC_ALL=en_US.ISO-8859-1"}, false},
        {{"TERM=dumb", "LC_ALL=C.UTF-8"}, true},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& variable : c.Environment) name += variable + " ";
        SCOPED_TRACE(name);
        Session run;
        run.Sample();
        const std::string settings = run.File("make_tvr.cfg");
        WriteFile(run.Path("HERO.tvr"), OldAnimation);
        std::vector<std::string> environment = c.Environment;
        environment.insert(environment.end(), {"HOME=" + run.Dir.Path, "PATH=/usr/bin:/bin"});
        for (const char* sanitizer : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(sanitizer)) environment.push_back(std::string(sanitizer) + "=" + value);
        run.Start(environment);
        if (c.Refused) {
            std::optional<int> status = run.Terminal->WaitExit();
            EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << DescribeStatus(status);
            EXPECT_EQ(CountLines(run.Stderr()), 1) << run.Stderr();
            EXPECT_EQ(run.Terminal->Output().find('\x1b'), std::string::npos);
        } else {
            ASSERT_TRUE(run.Terminal->WaitForText(2, "DWX Advanture Making Tool :: Tavrel Maker"))
                << run.Terminal->Row(2);
            run.Terminal->Text("x");
            ASSERT_TRUE(run.Terminal->WaitForText(21, "CONVERT TAVREL")) << run.Terminal->Row(21);
            run.Terminal->Key(VTERM_KEY_ESCAPE);
            std::optional<int> status = run.Terminal->WaitExit();
            EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status);
            EXPECT_TRUE(TerminalRestored(*run.Terminal));
            size_t high = 0;
            for (unsigned char byte : run.Terminal->Output()) high += byte >= 0x80;
            EXPECT_EQ(high, 0u) << "bytes above 7Fh sent to a terminal that is not UTF-8";
        }
        EXPECT_EQ(run.File("make_tvr.cfg"), settings);
        EXPECT_EQ(run.File("HERO.tvr"), OldAnimation);
    }
}

// Whether the program has ended, leaving it to WaitExit to reap.
bool Ended(const PtyTerminal& terminal) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(terminal.Pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == terminal.Pid();
}

// A terminal that sends garbage: random bytes (escape sequences cut short,
// invalid UTF-8, controls, Ctrl-C, resizes between them) at every screen
// the keys lead to. The program must keep up and end only in one of its
// own ways, never by a signal, with the terminal back.
TEST(Faults, GarbageFromTheTerminal) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Session run;
        run.Sample();
        run.StartAtTitle();
        std::mt19937 random(seed);
        for (int chunk = 0; chunk < 80 && !Ended(*run.Terminal); ++chunk) {
            std::string bytes(64, '\0');
            for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
            run.Terminal->Raw(bytes);
            if (chunk % 16 == 7) run.Terminal->Resize(25 + chunk % 3, 80 + chunk % 5);
            run.Terminal->Pump(30);
        }
        run.Terminal->Signal(SIGTERM);
        std::optional<int> status = run.Terminal->WaitExit(20000);
        ASSERT_TRUE(status.has_value()) << "did not end";
        EXPECT_TRUE(WIFEXITED(*status)) << DescribeStatus(status) << "\n" << run.Stderr();
        if (WIFEXITED(*status)) {
            int code = WEXITSTATUS(*status);
            EXPECT_TRUE(code == 0 || code == 255 || code == 128 + SIGTERM || code == 78) << code << run.Stderr();
        }
        EXPECT_TRUE(TerminalRestored(*run.Terminal));
    }
}
