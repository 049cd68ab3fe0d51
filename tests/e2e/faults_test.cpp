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
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "e2e_support.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A mount namespace of this test's own, so mounts vanish with the process.
bool PrivateMounts() {
    static bool entered = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return entered;
}

bool SetImmutable(const std::string& path, bool on) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

// The settings record for name and a grid; the header switch on.
std::string Settings(const std::string& name, int16_t xSize, int16_t ySize, int16_t xNumber, int16_t yNumber) {
    std::string record(29, '\0');
    record[0] = static_cast<char>(name.size());
    record.replace(1, name.size(), name);
    auto word = [&](int offset, int16_t value) {
        record[static_cast<size_t>(offset)] = static_cast<char>(value & 0xFF);
        record[static_cast<size_t>(offset) + 1] = static_cast<char>((value >> 8) & 0xFF);
    };
    word(13, xSize);
    word(15, ySize);
    word(17, 160);
    word(19, 100);
    word(21, xNumber);
    word(23, yNumber);
    record[25] = 1;
    record[27] = 5;
    return record;
}

// A program run in its own directory.
struct Session {
    ScratchDir Dir;
    std::unique_ptr<PtyTerminal> Terminal;
    std::string Mounted;  // a mount over Dir to take away at the end

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        Terminal.reset();
        if (!Mounted.empty()) umount2(Mounted.c_str(), MNT_DETACH);
        unlink((Dir.Path + ".stderr").c_str());
    }
    std::string Path(const std::string& name) const { return Dir.Path + "/" + name; }
    std::string File(const std::string& name) const { return ReadFile(Path(name)); }

    // The bundled sample: HERO.PCX and the settings for its eight frames.
    void Sample() {
        ASSERT_EQ(std::system(("cd '" + Dir.Path + "' && '" MAKE_SAMPLE_BINARY "'").c_str()), 0);
    }
    void Start(std::vector<std::string> environment = {}, int rows = 25, int columns = 80) {
        if (environment.empty()) environment = XtermEnvironment(Dir.Path);
        Terminal = std::make_unique<PtyTerminal>(rows, columns);
        ShowShell(*Terminal);
        // Standard error goes beside the working directory, so a full or
        // read-only disk there does not take it too.
        Terminal->Start({{MAKE_TVR_BINARY}, environment, Dir.Path, Dir.Path + ".stderr", ""});
    }
    std::string Stderr() const { return ReadFile(Dir.Path + ".stderr"); }
    void StartAtTitle() {
        Start();
        ASSERT_TRUE(Terminal->WaitForText(2, "DWX Advanture Making Tool :: Tavrel Maker")) << Terminal->Row(2);
    }
    void ToMenu() {
        StartAtTitle();
        Terminal->Text("x");
        ASSERT_TRUE(Terminal->WaitForText(21, "CONVERT TAVREL")) << Terminal->Row(21);
    }
    void Convert() {
        for (int i = 0; i < 16; ++i) Terminal->Key(VTERM_KEY_DOWN);
        Terminal->Key(VTERM_KEY_ENTER);
    }
    // Convert, answer the overwrite warning if one comes, and wait until
    // the picture is on the screen.
    void ToCapture(bool warning) {
        Convert();
        if (warning) {
            ASSERT_TRUE(Terminal->WaitForText(14, "already exist")) << Terminal->Row(14);
            Terminal->Text("o");
        }
        ASSERT_TRUE(Terminal->WaitFor([&] { return Terminal->Row(21).find("CONVERT TAVREL") == std::string::npos; }));
    }
    void FrameKeys(int count) {
        for (int i = 0; i < count; ++i) {
            Terminal->Text("k");
            Terminal->Pump(20);
        }
    }
};

std::string RuntimeError(int code) {
    char line[32];
    std::snprintf(line, sizeof line, "Runtime error %03d at ", code);
    return line;
}

const std::string OldAnimation = "an animation the user keeps";

constexpr int DosPathNotFoundCode = 3;
constexpr int DosAccessDeniedCode = 5;

}  // namespace

// The disk fills while the animation file is written: the error stop with
// 101, its line on standard error after the terminal is back, the settings
// saved before it intact, and the file holding what fit.
TEST(Faults, FullDiskWhileWritingTheAnimationFile) {
    struct Case {
        const char* Name;
        bool Tmpfs;  // a real full disk; else a file size limit stands in
    };
    for (const Case& c : {Case{"full tmpfs", true}, Case{"file size limit", false}}) {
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
        const std::string settings = run.File("make_tvr.cfg");
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        if (!c.Tmpfs) {
            rlimit limit = saved;
            limit.rlim_cur = 1000;  // the animation file needs 12355 bytes
            setrlimit(RLIMIT_FSIZE, &limit);  // the program inherits it
        }
        run.ToMenu();
        setrlimit(RLIMIT_FSIZE, &saved);
        if (c.Tmpfs) {
            // Fill the disk while the program waits in the menu.
            std::string block(4096, 'f');
            int fd = open(run.Path("filler").c_str(), O_WRONLY | O_CREAT, 0644);
            while (write(fd, block.data(), block.size()) > 0) {
            }
            close(fd);
        }
        run.ToCapture(false);
        run.FrameKeys(8);
        std::optional<int> status = run.Terminal->WaitExit(20000);
        EXPECT_TRUE(ExitedWith(status, 101)) << DescribeStatus(status) << "\n" << run.Stderr();
        EXPECT_EQ(run.Stderr().find(RuntimeError(101)), 0u) << run.Stderr();
        EXPECT_NE(run.Stderr().find("HERO.tvr"), std::string::npos) << run.Stderr();
        EXPECT_TRUE(TerminalRestored(*run.Terminal));
        EXPECT_EQ(run.File("make_tvr.cfg"), settings);
        std::string golden = ReadFile(SAMPLE_GOLDEN);
        std::string written = run.File("HERO.tvr");
        EXPECT_LT(written.size(), golden.size());
        EXPECT_EQ(written, golden.substr(0, written.size())) << "what fit is the start of the file";
        if (!c.Tmpfs) {
            EXPECT_EQ(written.size(), 1000u);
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
        bool OldFile;     // HERO.tvr exists before the run (and is kept)
        bool Warning;     // the program can open it, so it warns first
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
