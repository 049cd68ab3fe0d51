// DOS file names, open/create semantics and their codes, the heap, the
// termination slot and the error stop.
#include "pc/runtime/runtime.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "frontends/scripted/scripted.h"
#include "pc/machine/bios.h"
#include "pc/machine/text_memory.h"
#include "pc/runtime/host_files.h"
#include "support/screen_grid.h"

namespace {

// Drives the runtime against host files in a scratch directory and against a scripted machine,
// where RunScripted turns a stop into a return value, so the test process lives on to inspect it.
// The fixture powers the machine on and clears the slot counter before its tests; a stop test then
// fills the termination slot, runs a body that stops, and reads the counter, the screen or the
// owed console text. The file tables pair a DOS name with its expected code and the host spelling
// that must be found. The whole-file read is tested without the fixture, with a child process
// feeding standard input.
int SlotRuns = 0;
void CountingExit() { ++SlotRuns; }

struct RuntimeTest : ::testing::Test {
    void SetUp() override {
        ScriptedPowerOn();
        SlotRuns = 0;
    }
    // A member, so it exists before SetUp runs and lasts until the test body is done.
    ScratchDirectory Scratch;
};

// hero.pcx, Both.txt beside BOTH.TXT, and Sub/Inner.Dat.
void MakeTree() {
    WriteWholeFile("hero.pcx", {1});
    WriteWholeFile("Both.txt", {2});
    // Needs a host file system that tells case apart; otherwise this would overwrite Both.txt and
    // the exact-spelling cases would have one file to choose from.
    WriteWholeFile("BOTH.TXT", {3});
    std::filesystem::create_directory("Sub");
    WriteWholeFile("Sub/Inner.Dat", {4});
}

struct OpenCase {
    const char* Name;
    int Code;
    const char* Path;  // the host file opened, when Code is 0
};

TEST_F(RuntimeTest, OpenExistingMatchesEachComponentWithoutCase) {
    MakeTree();
    // A backslash becomes a slash, a "C:" prefix falls away and a leading "." stays. The code
    // depends on which component fails: a missing last one is DosFileNotFound, while an earlier
    // one that is missing or no directory is DosPathNotFound.
    const OpenCase cases[] = {
        {"HERO.PCX", 0, "hero.pcx"},
        {"Hero.Pcx", 0, "hero.pcx"},
        {"hero.pcx", 0, "hero.pcx"},
        {"Both.txt", 0, "Both.txt"},  // exact spelling wins over the other one
        {"BOTH.TXT", 0, "BOTH.TXT"},
        {"SUB\\INNER.DAT", 0, "Sub/Inner.Dat"},
        {"sub/inner.dat", 0, "Sub/Inner.Dat"},
        {".\\Sub\\inner.DAT", 0, "./Sub/Inner.Dat"},
        {"C:sub\\Inner.dat", 0, "Sub/Inner.Dat"},
        {"MISSING.PCX", DosFileNotFound, nullptr},
        {"SUB\\MISSING.DAT", DosFileNotFound, nullptr},
        {"NODIR\\HERO.PCX", DosPathNotFound, nullptr},
        {"nodir/deeper/x", DosPathNotFound, nullptr},
        {"HERO.PCX\\X", DosPathNotFound, nullptr},  // a file is no directory
        {"SUB", DosAccessDenied, nullptr},          // a directory is no file
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Fresh for each case, so a handle left by the previous one cannot satisfy the checks
        // below.
        DosFile file;
        ASSERT_EQ(OpenExisting(c.Name, file), c.Code);
        if (c.Code != 0) {
            EXPECT_EQ(file.Handle, -1);
            continue;
        }
        EXPECT_EQ(file.Path, c.Path);
        EXPECT_GE(file.Handle, 0);
        CloseFile(file);
    }
}

TEST_F(RuntimeTest, FileWithoutWritePermissionIsNotOpenable) {
    // Tests run as root, who could write anyway: the missing write bits alone
    // must make the file read-only.
    WriteWholeFile("LOCKED.TVR", {9, 8, 7});
    chmod("LOCKED.TVR", 0444);
    DosFile file;
    EXPECT_EQ(OpenExisting("locked.tvr", file), DosAccessDenied);
    // The other spelling matters here: a create that missed the existing file would succeed by
    // making locked.tvr beside it. The bytes are read back because a refusal must come before any
    // truncation.
    EXPECT_EQ(CreateFile("locked.tvr", file), DosAccessDenied);
    EXPECT_EQ(ReadWholeFile("LOCKED.TVR"), (std::vector<uint8_t>{9, 8, 7}));
}

TEST_F(RuntimeTest, CreateTruncatesUnderTheExistingSpellingOrUsesTheNameAsBuilt) {
    // Five bytes against the two written below: without truncation the file would read a, b, 3, 4,
    // 5.
    WriteWholeFile("Hero.TVR", {1, 2, 3, 4, 5});
    std::filesystem::create_directory("out");
    struct CreateCase {
        const char* Name;
        int Code;
        const char* Path;
    } cases[] = {
        {"HERO.tvr", 0, "Hero.TVR"},
        {"New.tvr", 0, "New.tvr"},
        {"OUT\\Frame.tvr", 0, "out/Frame.tvr"},
        {"NODIR\\HERO.tvr", DosPathNotFound, nullptr},
        {"out", DosAccessDenied, nullptr},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.Name);
        DosFile file;
        ASSERT_EQ(CreateFile(c.Name, file), c.Code);
        if (c.Code != 0) continue;
        EXPECT_EQ(file.Path, c.Path);
        BlockWrite(file, "ab", 2);
        CloseFile(file);
        EXPECT_EQ(ReadWholeFile(c.Path), (std::vector<uint8_t>{'a', 'b'}));
    }
    // The existing spelling was reused rather than joined by a second file, and the failed create
    // made no directory.
    EXPECT_FALSE(FileIsThere("HERO.tvr"));
    EXPECT_FALSE(FileIsThere("NODIR"));
}

// A host open reports ENOENT for a missing directory as well as a missing file, so this mapping
// alone cannot give the DosPathNotFound expected for names under NODIR.
TEST_F(RuntimeTest, HostErrorsMapToDosCodes) {
    const struct {
        int Errno;
        int Code;
    } cases[] = {
        {0, 0},
        {ENOENT, DosFileNotFound},
        {ENOTDIR, DosPathNotFound},
        {ENAMETOOLONG, DosPathNotFound},
        {EMFILE, DosNoFreeHandle},
        {ENFILE, DosNoFreeHandle},
        {EACCES, DosAccessDenied},
        {EPERM, DosAccessDenied},
        {EISDIR, DosAccessDenied},
        {EROFS, DosAccessDenied},
        {ENOSPC, DiskWriteError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Errno);
        EXPECT_EQ(DosCodeForErrno(c.Errno), c.Code);
    }
}

TEST_F(RuntimeTest, NoFreeHandleGivesFour) {
    WriteWholeFile("A.DAT", {1});
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free descriptor, so all below it are taken. The limit is one above
    // the highest number allowed: with next at 3, descriptors 0 to 2 keep working and 3 is
    // refused.
    int next = dup(0);
    ASSERT_GE(next, 0);
    close(next);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(next);  // every further descriptor is refused
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    DosFile file;
    int exactCode = OpenExisting("A.DAT", file);  // the open itself is refused
    int matchCode = OpenExisting("a.dat", file);  // so is the directory search
    int createCode = CreateFile("b.dat", file);
    // Restored before the checks, so that reporting a failure is not itself short of descriptors.
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(exactCode, DosNoFreeHandle);
    EXPECT_EQ(matchCode, DosNoFreeHandle);
    EXPECT_EQ(createCode, DosNoFreeHandle);
}

// Every way out runs the slot exactly once and ends with the stop's code.
TEST_F(RuntimeTest, EveryStopRunsTheSlotOnceWithItsCode) {
    WriteWholeFile("SHORT.DAT", {1, 2, 3});
    const struct {
        const char* What;
        std::function<void()> Body;
        int Code;
    } cases[] = {
        {"Halt 0", [] { Halt(0); }, 0},
        {"Halt 7", [] { Halt(7); }, 7},
        {"RunError 2", [] { RunError(2); }, 2},
        {"short read",
         [] {
             DosFile file;
             // A failed assertion only leaves this lambda; the body then ends without a stop and
             // the code comparison in the loop fails too.
             ASSERT_EQ(OpenExisting("short.dat", file), 0);
             uint8_t buffer[5];
             BlockRead(file, buffer, sizeof buffer);
         },
         DiskReadError},
        {"full disk",
         [] {
             DosFile file;
             // On Linux this device opens normally and fails each write with ENOSPC, which stands
             // in for a full disk.
             ASSERT_EQ(OpenExisting("/dev/full", file), 0);
             BlockWrite(file, "x", 1);
         },
         DiskWriteError},
        {"heap",
         [] {
             SetHeapLimit(100);
             HeapAllocate(101);
         },
         HeapOverflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ScriptedPowerOn();
        SlotRuns = 0;
        // Has to be set again for each case, because a stop leaves the slot empty, as the last
        // check of the loop shows.
        SetExitProcedure(CountingExit);
        EXPECT_EQ(RunScripted(c.Body), c.Code);
        EXPECT_EQ(SlotRuns, 1);
        EXPECT_EQ(GetExitProcedure(), nullptr);
    }
}

int NestedRuns = 0;
// Stops from inside the slot. This ends only if the slot is already empty when RunError looks at
// it; otherwise the procedure would be entered again without end.
void StopAgain() {
    ++NestedRuns;
    RunError(5);
}

TEST_F(RuntimeTest, SlotThatStopsAgainIsNotRunTwice) {
    NestedRuns = 0;
    SetExitProcedure(StopAgain);
    // The later stop decides the result: Halt(0) begins the exit, but the 5 raised in the slot is
    // returned.
    EXPECT_EQ(RunScripted([] { Halt(0); }), 5);
    EXPECT_EQ(NestedRuns, 1);
}

// "Runtime error NNN at SSSS:OOOO." with upper-case hex digits.
bool IsErrorLine(const std::string& text, const std::string& code) {
    const std::string head = "Runtime error " + code + " at ";
    // The ten characters after the head are four digits, a colon, four digits and the full stop.
    // With a three-digit code the head has 21, which gives the 31 columns used below. Only the
    // form of the address is checked, not its value.
    if (text.size() != head.size() + 10 || text.compare(0, head.size(), head) != 0 || text.back() != '.') return false;
    for (size_t i = head.size(); i < head.size() + 9; ++i) {
        bool colon = i == head.size() + 4;
        // isdigit is undefined for negative values, which a plain char above 7Fh can have.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (colon ? c != ':' : !(std::isdigit(c) || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

std::string ScreenRowAtStop;
// Copies the row while the slot runs, since the finished screen could not show whether the error
// line came before or after.
void RecordRowOne() {
    ++SlotRuns;
    ScreenRowAtStop = ScreenText(1, 1, 40);
}

TEST_F(RuntimeTest, ErrorStopReportsAfterTheSlotHasRun) {
    SetExitProcedure(RecordRowOne);
    EXPECT_EQ(RunScripted([] { RunError(DiskWriteError, "the disk is full"); }), 101);
    EXPECT_EQ(SlotRuns, 1);
    EXPECT_EQ(ScreenRowAtStop, std::string(40, ' '));  // nothing written before the slot ran

    EXPECT_TRUE(IsErrorLine(ScreenText(1, 1, 31), "101")) << ScreenText(1);
    // The message itself does not follow the error line on this row; it is expected in the owed
    // text.
    EXPECT_EQ(ScreenText(1, 32, 40), std::string(9, ' '));
    // The cursor counts from 0 and ScreenText from 1, so this is the second screen row.
    EXPECT_EQ(Bios.CursorRow, 1);  // carriage return and line feed followed
    EXPECT_EQ(Bios.CursorColumn, 0);
    const std::string& owed = OwedConsoleText();
    ASSERT_GE(owed.size(), 32u);
    EXPECT_TRUE(IsErrorLine(owed.substr(0, 31), "101")) << owed;
    EXPECT_EQ(owed.substr(31), "\nthe disk is full\n");
}

TEST_F(RuntimeTest, ErrorLineFormat) {
    EXPECT_TRUE(IsErrorLine(RuntimeErrorLine(5, 0x00AB12CDu), "005"));
    // The high 16 bits are printed before the colon and the low 16 after it, each padded to four
    // digits; the code is padded to three.
    EXPECT_EQ(RuntimeErrorLine(2, 0x0012ABCDu), "Runtime error 002 at 0012:ABCD.");
    EXPECT_EQ(RuntimeErrorLine(203, 0xFFFF0000u), "Runtime error 203 at FFFF:0000.");
}

TEST_F(RuntimeTest, HeapKeepsItsBudget) {
    SetHeapLimit(1000);
    void* first = HeapAllocate(600);
    EXPECT_EQ(HeapInUse(), 600u);
    // 600 + 401 is 1001, one byte over the budget.
    EXPECT_EQ(RunScripted([] { HeapAllocate(401); }), HeapOverflow);
    HeapRelease(first);
    HeapRelease(first);  // a block no longer live is ignored
    EXPECT_EQ(HeapInUse(), 0u);
    // Exactly the whole budget fits, which also shows that neither the refused request nor the
    // repeated release upset the count.
    void* second = HeapAllocate(1000);
    EXPECT_NE(second, nullptr);
    ResetRuntime();  // gives everything back and restores the default budget
    EXPECT_EQ(HeapInUse(), 0u);
    HeapRelease(second);
}

}  // namespace

// The command line's whole-file read: a regular file straight into a buffer
// of its size, what says it is empty (as /proc's files do) read to its end,
// a pipe in chunks, the limit before anything is read.
TEST(ReadHostFileTest, EveryKindOfFileWhole) {
    ScratchDirectory scratch;
    std::vector<uint8_t> big(200000);
    // i * 7 alone repeats every 256 bytes; the i / 251 term shifts it, so byte 0 is 0 but byte 256
    // is 1, and a lost or swapped chunk shows up.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + i / 251);
    WriteWholeFile("big.bin", big);
    WriteWholeFile("empty.bin", {});
    std::vector<uint8_t> bytes = {1, 2, 3};
    EXPECT_EQ(ReadHostFile("big.bin", bytes), 0);
    EXPECT_TRUE(bytes == big);
    EXPECT_EQ(ReadHostFile("empty.bin", bytes), 0);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadHostFile("/proc/self/cmdline", bytes), 0);
    EXPECT_FALSE(bytes.empty());
    // One byte too few is refused and empties the buffer, which still held the previous read; a
    // limit equal to the size is accepted.
    EXPECT_EQ(ReadHostFile("big.bin", bytes, big.size() - 1), EFBIG);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadHostFile("big.bin", bytes, big.size()), 0);
    EXPECT_EQ(bytes.size(), big.size());

    // Standard input from a pipe longer than one chunk.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // The writer needs its own process: 200000 bytes exceed a pipe's usual capacity, so writing
    // them all before reading would block for good.
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        close(pipeEnds[0]);
        size_t at = 0;
        while (at < big.size()) {
            ssize_t n = write(pipeEnds[1], big.data() + at, big.size() - at);
            // _exit skips the exit handlers and stream buffers copied from the parent test
            // process.
            if (n <= 0) _exit(1);
            at += static_cast<size_t>(n);
        }
        _exit(0);
    }
    // While the parent holds a write end, the reader would never see the end of the input.
    close(pipeEnds[1]);
    int savedInput = dup(STDIN_FILENO);
    dup2(pipeEnds[0], STDIN_FILENO);
    close(pipeEnds[0]);
    int error = ReadHostFile("-", bytes);
    // Standard input is put back before any check, so later tests get their own again.
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    waitpid(writer, nullptr, 0);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(bytes == big);
}
