// The runtime's files in front of a hostile machine: disks that fill, files
// that cannot be replaced, things in the file system that are not files,
// read faults, names the system would read differently.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontends/scripted/scripted.h"
#include "pc/runtime/runtime.h"
#include "support/faults.h"
#include "support/screen_grid.h"

namespace {

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class FaultsTest : public testing::Test {
  protected:
    void SetUp() override { ScriptedPowerOn(); }
    ScratchDirectory Scratch;
};

// A write the disk cannot take ends in the error stop with 101, and the
// replacement it was part of is gone: an old file stays byte for byte, a new
// one is not there, and no file of ours is left beside it. The tmpfs has
// room for two pages of the three (one of them taken by an old file).
TEST_F(FaultsTest, WriteThatDoesNotFitStopsWith101) {
    struct Case {
        const char* name;
        bool (*makeDiskSmall)();
        bool oldFile;
        bool unnamed;  // unnamed new files allowed (else always a named one)
    };
    auto sizeLimit = [] {
        LimitFileSize(8192);
        return true;
    };
    auto smallTmpfs = [] { return EnterPrivateMounts() && MountTmpfs("DISK", 8192); };
    const Case cases[] = {
        {"file size limit", sizeLimit, false, true},
        {"file size limit, old file", sizeLimit, true, true},
        {"file size limit, old file, named new file", sizeLimit, true, false},
        {"full tmpfs", smallTmpfs, false, true},
        {"full tmpfs, old file", smallTmpfs, true, true},
        {"full tmpfs, old file, named new file", smallTmpfs, true, false},
    };
    const std::vector<uint8_t> data = Pattern(3 * 4096);
    const std::vector<uint8_t> old = Pattern(1000);
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directory("DISK");
        int code = RunInChild([&] {
            if (!c.makeDiskSmall()) return 77;
            if (c.oldFile) WriteWholeFile("DISK/out.tvr", old);
            ScriptedPowerOn();
            AllowUnnamedTemporaries(c.unnamed);
            DosFile file;
            if (CreateFile("disk\\out.tvr", file) != 0) return 78;
            int stop = RunScripted([&] { BlockWrite(file, data.data(), data.size()); });
            std::string left;
            for (const std::string& name : DirectoryEntries("DISK")) left += name + " ";
            WriteWholeFile("left.txt", std::vector<uint8_t>(left.begin(), left.end()));
            if (c.oldFile) WriteWholeFile("old.bin", ReadWholeFile("DISK/out.tvr"));
            WriteWholeFile("owed.txt", std::vector<uint8_t>(OwedConsoleText().begin(), OwedConsoleText().end()));
            return stop;
        });
        if (code == 77) {
            skipped += std::string(" ") + c.name;
            std::filesystem::remove_all("DISK");
            continue;
        }
        EXPECT_EQ(code, DiskWriteError);
        EXPECT_EQ(Text(ReadWholeFile("left.txt")), c.oldFile ? "out.tvr " : "");
        if (c.oldFile) {
            EXPECT_EQ(Text(ReadWholeFile("old.bin")), Text(old));
        }
        EXPECT_EQ(Text(ReadWholeFile("owed.txt")).rfind("Runtime error 101 at ", 0), 0u)
            << Text(ReadWholeFile("owed.txt"));
        std::filesystem::remove_all("DISK");
    }
    if (!skipped.empty()) GTEST_SKIP() << "this machine cannot make these small disks:" << skipped;
}

// A file that cannot be replaced keeps every byte; the create reports why.
TEST_F(FaultsTest, FileThatCannotBeCreatedStaysAsItWas) {
    struct Case {
        const char* name;
        const char* dosName;
        int code;
        bool (*prepare)();  // in the child; false: the machine cannot do it
    };
    const Case cases[] = {
        {"read-only attribute", "OLD.TVR", DosAccessDenied, [] { return chmod("OLD.TVR", 0444) == 0; }},
        {"immutable", "OLD.TVR", DosAccessDenied, [] { return SetImmutable("OLD.TVR", true); }},
        {"read-only file system", "OLD.TVR", DosAccessDenied,
         [] { return EnterPrivateMounts() && RemountReadOnly("."); }},
        {"a directory of that name", "SUB.TVR", DosAccessDenied, [] { return true; }},
        {"no such directory", "NODIR\\OLD.TVR", DosPathNotFound, [] { return true; }},
    };
    const std::vector<uint8_t> old = Pattern(300);
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile("OLD.TVR", old);
        std::filesystem::create_directory("SUB.TVR");
        int code = RunInChild([&] {
            if (!c.prepare()) return 77;
            ScriptedPowerOn();
            DosFile file;
            int result = CreateFile(c.dosName, file);
            SetImmutable("OLD.TVR", false);
            return result;
        });
        SetImmutable("OLD.TVR", false);
        if (code == 77) {
            skipped += std::string(" ") + c.name;
            continue;
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(Text(ReadWholeFile("OLD.TVR")), Text(old));
        EXPECT_TRUE(std::filesystem::is_empty("SUB.TVR"));
        EXPECT_FALSE(FileIsThere("NODIR"));
        chmod("OLD.TVR", 0644);
    }
    if (!skipped.empty()) GTEST_SKIP() << "this machine cannot make these cases:" << skipped;
}

// Pipes, sockets and terminals are not files of the program's: opening one
// is refused at once, where reading it could wait for ever.
TEST_F(FaultsTest, ThingsThatAreNotFilesAreNotOpened) {
    ASSERT_EQ(mkfifo("PIPE.PCX", 0666), 0);
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "SOCKET.PCX");
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    ASSERT_EQ(symlink(ptsname(terminal), "TTY.PCX"), 0);
    for (const char* name : {"PIPE.PCX", "SOCKET.PCX", "TTY.PCX"}) {
        SCOPED_TRACE(name);
        int code = RunInChild(
            [&] {
                ScriptedPowerOn();
                DosFile file;
                int result = OpenExisting(name, file);
                if (result != 0) return result;
                char byte;
                BlockReadSome(file, &byte, 1);  // the place where it would wait
                return 0;
            },
            5);
        EXPECT_EQ(code, DosAccessDenied);
    }
    close(terminal);
    close(listener);
}

// A read the system fails ends in the error stop with the system's code
// (30, read fault, for an I/O error), not as the end of the file.
TEST_F(FaultsTest, ReadFaultStopsWithTheSystemsCode) {
    ASSERT_EQ(symlink("/proc/self/mem", "MEM.DAT"), 0);  // offset 0 is never mapped: EIO
    DosFile file;
    ASSERT_EQ(OpenExisting("MEM.DAT", file), 0);
    uint8_t bytes[16];
    EXPECT_EQ(RunScripted([&] { BlockRead(file, bytes, sizeof bytes); }), 30);
    EXPECT_EQ(OwedConsoleText().rfind("Runtime error 030 at ", 0), 0u) << OwedConsoleText();
}

// The host ends a name at a NUL byte, so "X\0.TVR" would open "X". A name
// with one names no file at all, and "X" is left alone.
TEST_F(FaultsTest, NameWithANulByteNamesNoFile) {
    const std::vector<uint8_t> picture = Pattern(200);
    WriteWholeFile("X", picture);
    const std::string name("X\0.TVR", 6);
    DosFile file;
    EXPECT_EQ(OpenExisting(name, file), DosPathNotFound);
    EXPECT_EQ(CreateFile(name, file), DosPathNotFound);
    EXPECT_EQ(file.Handle, -1);
    EXPECT_EQ(Text(ReadWholeFile("X")), Text(picture));
}

}  // namespace

// Memory running out anywhere once the front end has asked for it (an
// operator new of the front end or of the program's own code) is the error
// stop with 203, not an exception that ends the process by an abort.
TEST_F(FaultsTest, OperatorNewRunningOutStopsWith203) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends the process at an allocation this large";
#else
    int code = RunInChild([] {
        ScriptedPowerOn();
        StopWhenMemoryRunsOut();
        int stop = RunScripted([] {
            // A call of the function itself, which no compiler may leave out.
            volatile size_t huge = size_t{1} << 46;
            void* bytes = ::operator new(huge);
            ::operator delete(bytes);
        });
        bool reported = OwedConsoleText().rfind("Runtime error 203 at ", 0) == 0 &&
                        OwedConsoleText().find("out of memory") != std::string::npos;
        return reported ? stop : 1;
    });
    EXPECT_EQ(code, HeapOverflow);
#endif
}
