// The conversion and the settings file in front of a hostile machine: memory
// that runs out during the capture, settings files that cannot be written or
// read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pc/machine/bios.h"
#include "pc/runtime/runtime.h"
#include "support/conversion_fixture.h"
#include "support/faults.h"
#include "support/screen_grid.h"

namespace {

using namespace conversion_fixture;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

void SetGrid(int16_t xSize, int16_t ySize, int16_t xNumber, int16_t yNumber) {
    SetFileName("HERO");
    ConversionSettings.XSize = xSize;
    ConversionSettings.YSize = ySize;
    ConversionSettings.XNumber = xNumber;
    ConversionSettings.YNumber = yNumber;
    ConversionSettings.EnableAllHeader = 1;
}

void ScriptKeys(int count) {
    for (int i = 0; i < count; ++i) ScriptKey('k');
}

int Convert() {
    return RunScripted([] {
        CaptureFrames();
        WriteAnimationFile();
    });
}

// The address space the process holds now, in bytes.
size_t AddressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

std::string Owed() { return OwedConsoleText(); }

const std::vector<uint8_t> OldAnimation = {0x07, 0x05, 0x00, 0xB8, 0x00, 0x88, 0x00, 0x0F};

// The heap giving out halfway through the grid ends the run with 203 and
// leaves the animation file as it was: it is created only after the capture.
TEST(ConversionFaultsTest, MemoryRunningOutDuringTheCaptureStopsWith203) {
    ScratchDirectory scratch;
    StartMachine();
    SetGrid(16, 8, 10, 2);  // blocks of 70 bytes
    SetHeapLimit(HeapInUse() + 5 * 70);
    WriteWholeFile("HERO.tvr", OldAnimation);
    ScriptKeys(20);

    EXPECT_EQ(Convert(), HeapOverflow);

    EXPECT_EQ(LastFrame, 5);  // the sixth frame found no block
    EXPECT_EQ(20 - ScriptedPendingEvents() - static_cast<size_t>(Bios.KeyCount), 5u) << "keys taken";
    EXPECT_EQ(Hex(ReadWholeFile("HERO.tvr")), Hex(OldAnimation));
    EXPECT_EQ(Owed().rfind("Runtime error 203 at ", 0), 0u) << Owed();
}

// The same with the host's memory itself exhausted: a low address space
// limit, and a grid of 1000 frames of 32006 bytes that cannot fit in it.
// (AddressSanitizer needs far more address space than any such limit.)
TEST(ConversionFaultsTest, HostMemoryRunningOutStopsWith203) {
    if (AddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under an address space limit";
    ScratchDirectory scratch;
    WriteWholeFile("HERO.tvr", OldAnimation);
    int code = RunInChild(
        [] {
            StartMachine();
            SetGrid(400, 160, 40, 25);
            ScriptKeys(1000);
            rlimit limit{AddressSpaceInUse() + (size_t{16} << 20), RLIM_INFINITY};
            if (setrlimit(RLIMIT_AS, &limit) != 0) return 77;
            int stop = Convert();
            limit.rlim_cur = RLIM_INFINITY;
            setrlimit(RLIMIT_AS, &limit);
            std::ofstream("owed.txt") << Owed() << "frames " << LastFrame << "\n";
            return stop;
        },
        60);
    if (code == 77) GTEST_SKIP() << "cannot lower the address space limit";
    EXPECT_EQ(code, HeapOverflow);
    std::vector<uint8_t> owed = ReadWholeFile("owed.txt");
    EXPECT_EQ(std::string(owed.begin(), owed.end()).rfind("Runtime error 203 at ", 0), 0u)
        << std::string(owed.begin(), owed.end());
    EXPECT_EQ(Hex(ReadWholeFile("HERO.tvr")), Hex(OldAnimation));
}

// The HERO record of the settings file's worked example.
const std::vector<uint8_t> HeroSettings = {0x04, 0x48, 0x45, 0x52, 0x4F, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0x00, 0x00, 0x00, 0x20, 0x00, 0x30, 0x00, 0xA0, 0x00, 0x64,
                                           0x00, 0x04, 0x00, 0x02, 0x00, 0x01, 0x01, 0x05, 0x00};

bool RecordIsZero() {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&ConversionSettings);
    for (size_t i = 0; i < sizeof ConversionSettings; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// A settings file that cannot be replaced is skipped without a word, and
// whatever was there stays byte for byte.
TEST(ConversionFaultsTest, SettingsThatCannotBeWrittenLeaveTheOldFile) {
    struct Case {
        const char* name;
        bool (*prepare)();  // in the child; false: the machine cannot do it
        bool oldFile;       // an old make_tvr.cfg is there to keep
    };
    const Case cases[] = {
        {"immutable file", [] { return SetImmutable(SettingsFileName, true); }, true},
        {"read-only file system", [] { return EnterPrivateMounts() && RemountReadOnly("."); }, true},
        {"no new file in an immutable directory",
         [] { return unlink(SettingsFileName) == 0 && SetImmutable(".", true); }, false},
        {"a directory of that name", [] { return unlink(SettingsFileName) == 0 && mkdir(SettingsFileName, 0755) == 0; },
         false},
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory scratch;
        WriteWholeFile(SettingsFileName, HeroSettings);
        int code = RunInChild([&] {
            if (!c.prepare()) return 77;
            StartMachine(false);
            SetFileName("OTHER");
            ConversionSettings.XSize = 99;
            int stop = RunScripted(SaveSettings);
            SetImmutable(SettingsFileName, false);
            SetImmutable(".", false);
            return stop == -1 ? 0 : stop;
        });
        SetImmutable(SettingsFileName, false);
        SetImmutable(".", false);
        if (code == 77) {
            skipped += std::string(" ") + c.name;
            continue;
        }
        EXPECT_EQ(code, 0) << "SaveSettings must return without a stop";
        struct stat info;
        bool there = stat(SettingsFileName, &info) == 0 && S_ISREG(info.st_mode);
        EXPECT_EQ(there, c.oldFile);
        if (c.oldFile) {
            EXPECT_EQ(Hex(ReadWholeFile(SettingsFileName)), Hex(HeroSettings));
        }
    }
    if (!skipped.empty()) GTEST_SKIP() << "this machine cannot make these cases:" << skipped;
}

// A disk that fills while the settings go out: the error stop with 101, and
// make_tvr.cfg as it was before (or still absent), nothing else left.
TEST(ConversionFaultsTest, SettingsOnAFullDiskStopWith101) {
    struct Case {
        const char* name;
        bool (*makeDiskFull)(const std::vector<uint8_t>* old);  // the old file is written first
        bool oldFile;
        bool filler;  // the file that fills the disk stands beside it
    };
    auto sizeLimit = [](const std::vector<uint8_t>* old) {
        if (old) WriteWholeFile(SettingsFileName, *old);
        LimitFileSize(10);
        return true;
    };
    auto fullTmpfs = [](const std::vector<uint8_t>* old) {
        if (!EnterPrivateMounts() || !MountTmpfs(".", 8192)) return false;
        if (old) WriteWholeFile(SettingsFileName, *old);
        int fd = open("filler", O_WRONLY | O_CREAT, 0644);
        std::vector<uint8_t> block(4096, 0x55);
        while (write(fd, block.data(), block.size()) > 0) {
        }
        close(fd);
        return true;
    };
    const Case cases[] = {
        {"file size limit of 10 bytes", sizeLimit, false, false},
        {"file size limit of 10 bytes, old file", sizeLimit, true, false},
        {"tmpfs without a free block", fullTmpfs, false, true},
        {"tmpfs without a free block, old file", fullTmpfs, true, true},
    };
    const std::vector<uint8_t> oldRecord(SettingsFileSize, 0x07);
    std::string skipped;
    ScratchDirectory report;  // outside the small disk
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory scratch;
        int code = RunInChild([&] {
            if (!c.makeDiskFull(c.oldFile ? &oldRecord : nullptr)) return 77;
            StartMachine(false);
            SetFileName("HERO");
            ConversionSettings.XSize = 32;
            int stop = RunScripted(SaveSettings);
            LimitFileSize(SIZE_MAX);
            std::string left;
            for (const std::string& name : DirectoryEntries(".")) left += name + " ";
            std::ofstream(report.Path + "/entries.txt") << left;
            if (c.oldFile) std::ofstream(report.Path + "/left.txt") << Hex(ReadWholeFile(SettingsFileName));
            std::ofstream(report.Path + "/owed.txt") << Owed();
            return stop;
        });
        if (code == 77) {
            skipped += std::string(" ") + c.name;
            continue;
        }
        EXPECT_EQ(code, DiskWriteError);
        std::vector<uint8_t> entries = ReadWholeFile(report.Path + "/entries.txt");
        std::string expected = std::string(c.filler ? "filler " : "") + (c.oldFile ? "make_tvr.cfg " : "");
        EXPECT_EQ(std::string(entries.begin(), entries.end()), expected);
        if (c.oldFile) {
            std::vector<uint8_t> left = ReadWholeFile(report.Path + "/left.txt");
            EXPECT_EQ(std::string(left.begin(), left.end()), Hex(oldRecord));
        }
        std::vector<uint8_t> owed = ReadWholeFile(report.Path + "/owed.txt");
        EXPECT_EQ(std::string(owed.begin(), owed.end()).rfind("Runtime error 101 at ", 0), 0u);
    }
    if (!skipped.empty()) GTEST_SKIP() << "this machine cannot make these disks:" << skipped;
}

// A settings file that cannot be opened for reading and writing gives the
// zero settings, silently and at once, whatever stands under its name.
TEST(ConversionFaultsTest, SettingsThatCannotBeReadGiveTheZeroRecord) {
    struct Case {
        const char* name;
        bool (*prepare)();
    };
    const Case cases[] = {
        {"immutable file", [] { return SetImmutable(SettingsFileName, true); }},
        {"read-only file system", [] { return EnterPrivateMounts() && RemountReadOnly("."); }},
        {"a named pipe", [] { return unlink(SettingsFileName) == 0 && mkfifo(SettingsFileName, 0666) == 0; }},
        {"a terminal",
         [] {
             int terminal = posix_openpt(O_RDWR | O_NOCTTY);
             return terminal >= 0 && grantpt(terminal) == 0 && unlockpt(terminal) == 0 &&
                    unlink(SettingsFileName) == 0 && symlink(ptsname(terminal), SettingsFileName) == 0;
         }},
        {"a directory", [] { return unlink(SettingsFileName) == 0 && mkdir(SettingsFileName, 0755) == 0; }},
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory scratch;
        WriteWholeFile(SettingsFileName, HeroSettings);
        int code = RunInChild(
            [&] {
                if (!c.prepare()) return 77;
                StartMachine(false);
                int stop = RunScripted(LoadSettings);
                SetImmutable(SettingsFileName, false);
                if (stop != -1) return stop;
                return RecordIsZero() ? 0 : 1;
            },
            5);
        SetImmutable(SettingsFileName, false);
        if (code == 77) {
            skipped += std::string(" ") + c.name;
            continue;
        }
        EXPECT_EQ(code, 0) << "1: the record is not zero; above 1000: killed by signal " << code - KilledBy;
    }
    if (!skipped.empty()) GTEST_SKIP() << "this machine cannot make these cases:" << skipped;
}

// The error stop's second line names the file; a name from a settings file
// may hold terminal controls (ESC sequences, 8-bit CSI 9Bh). They reach the
// user's terminal as visible text, never as controls.
TEST(ConversionFaultsTest, FileNamesInErrorMessagesCannotControlTheTerminal) {
    ScratchDirectory scratch;
    StartMachine();
    SetFileName(
        std::string("\x1b[2J\x9b"
                    "1m/",
                    8));  // a directory that is not there
    EXPECT_EQ(RunScripted(WriteAnimationFile), DosPathNotFound);
    std::string owed = Owed();
    EXPECT_NE(owed.find("cannot create"), std::string::npos) << owed;
    for (unsigned char c : owed)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << int(c) << " in " << owed;
    EXPECT_NE(owed.find("\\x1B[2J\\x9B1m/.tvr"), std::string::npos) << owed;
}

// A frame whose far corner wraps in 16 bits while its own rectangle does
// not: (16832, 15) to x2 = 33664, which is -31872 as a corner. Measured by
// its corners, the block would be 48718 bytes; the frame's own rectangle,
// which BlockSize was computed for, takes 16846. The block must hold the
// frame's own rectangle and nothing beyond it (found by the capture fuzz
// target: a heap overrun of 31872 bytes).
TEST(ConversionFaultsTest, AFrameWhoseFarCornerWrapsFillsOnlyItsBlock) {
    ScratchDirectory scratch;
    StartMachine();
    PaintPicture();
    SetGrid(16833, 2, 2, 8);
    ConversionSettings.XStart = -1;
    ConversionSettings.YStart = -1;
    ScriptKeys(16);

    ASSERT_EQ(RunScripted(CaptureFrames), -1);

    ASSERT_EQ(BlockSize, 16846);
    for (int k : {1, 15}) {
        SCOPED_TRACE("frame " + std::to_string(k));
        int column = k % 2, row = k / 2;
        int left = column * 16833 - 1, top = row * 2 - 1;
        std::vector<uint8_t> own(BlockSize);
        ASSERT_EQ(ReadImageBlock(left, top, left + 16832, top + 1, own.data()), BlockSize);
        EXPECT_EQ(Hex(std::vector<uint8_t>(FrameTable[k], FrameTable[k] + BlockSize)), Hex(own));
    }
}

}  // namespace
