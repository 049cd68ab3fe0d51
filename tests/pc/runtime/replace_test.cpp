// Safe replacement of a file: the old one whole until the new one is
// complete, whatever stops the program in between; the new one with the
// right mode, at the place the name leads to; nothing of ours left over.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "frontends/scripted/scripted.h"
#include "pc/runtime/console.h"
#include "pc/runtime/runtime.h"
#include "support/faults.h"
#include "support/screen_grid.h"

namespace {

const std::vector<uint8_t> Old = {'o', 'l', 'd'};
const std::vector<uint8_t> New = {'n', 'e', 'w', '!', '!'};

struct ReplaceTest : ::testing::TestWithParam<bool> {
    void SetUp() override {
        ScriptedPowerOn();
        previous = AllowUnnamedTemporaries(GetParam());
    }
    void TearDown() override { AllowUnnamedTemporaries(previous); }
    bool Named() const { return !GetParam(); }
    ScratchDirectory Scratch;
    bool previous = true;
};

std::string Names(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + " ";
    return text;
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Until the close, the old file stands as it was, and at most one new file
// of ours (a named one) stands beside it; after it, the new bytes.
TEST_P(ReplaceTest, OldFileWholeUntilTheClose) {
    WriteWholeFile("OUT.TVR", Old);
    DosFile file;
    ASSERT_EQ(CreateFile("out.tvr", file), 0);
    EXPECT_EQ(file.Path, "OUT.TVR");
    BlockWrite(file, New.data(), New.size());
    EXPECT_EQ(ReadWholeFile("OUT.TVR"), Old);
    std::vector<std::string> during = DirectoryEntries(".");
    if (Named()) {
        ASSERT_EQ(during.size(), 2u) << Names(during);
        EXPECT_EQ(during[0].rfind(".OUT.TVR.make_tvr-", 0), 0u) << Names(during);
        EXPECT_EQ(during[0].size(), std::string(".OUT.TVR.make_tvr-XXXXXX").size());
    } else {
        EXPECT_EQ(Names(during), "OUT.TVR ");
    }
    CloseFile(file);
    EXPECT_EQ(ReadWholeFile("OUT.TVR"), New);
    EXPECT_EQ(Names(DirectoryEntries(".")), "OUT.TVR ");
}

// Whatever stops the program between the create and the close leaves the
// old file whole (or no file) and nothing beside it.
TEST_P(ReplaceTest, AStopInTheMiddleLeavesTheOldFile) {
    const struct {
        const char* What;
        void (*Stop)();
        int Code;
    } stops[] = {
        {"Halt", [] { Halt(0); }, 0},
        {"error stop", [] { RunError(DosWriteFault, "a fault"); }, DosWriteFault},
        {"heap",
         [] {
             SetHeapLimit(10);
             HeapAllocate(11);
         },
         HeapOverflow},
        {"Ctrl-Break",
         [] {
             ConsoleBreak();
             ConsoleWrite("\a");
         },
         ExitCtrlBreak},
    };
    for (bool oldFile : {true, false}) {
        for (const auto& stop : stops) {
            SCOPED_TRACE(std::string(stop.What) + (oldFile ? ", old file" : ", no old file"));
            ScriptedPowerOn();
            AllowUnnamedTemporaries(GetParam());
            std::filesystem::remove("OUT.TVR");
            if (oldFile) WriteWholeFile("OUT.TVR", Old);
            DosFile file;
            ASSERT_EQ(CreateFile("OUT.TVR", file), 0);
            BlockWrite(file, New.data(), New.size());
            EXPECT_EQ(RunScripted(stop.Stop), stop.Code);
            EXPECT_EQ(Names(DirectoryEntries(".")), oldFile ? "OUT.TVR " : "");
            if (oldFile) {
                EXPECT_EQ(ReadWholeFile("OUT.TVR"), Old);
            }
        }
    }
}

// A new file gets the mode every new file gets here; a replaced one keeps
// the old file's mode.
TEST_P(ReplaceTest, ModeOfANewFileOrTheOldOne) {
    const struct {
        const char* What;
        mode_t Umask;
        int OldMode;  // -1: no old file
        mode_t Expected;
    } cases[] = {
        {"new, umask 022", 022, -1, 0644},
        {"new, umask 077", 077, -1, 0600},
        {"old 0640", 022, 0640, 0640},
        {"old 0755, umask 077", 077, 0755, 0755},
        // A change of owner clears these bits: the mode is set after it.
        {"old 2755 (setgid)", 022, 02755, 02755},
        {"old 4755 (setuid)", 022, 04755, 04755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::filesystem::remove("MODE.DAT");
        if (c.OldMode >= 0) {
            WriteWholeFile("MODE.DAT", Old);
            // Owned by another user where that can be arranged, so that
            // the owner is carried over too.
            if ((c.OldMode & 06000) && geteuid() == 0) {
                EXPECT_EQ(chown("MODE.DAT", 1, 1), 0);
            }
            chmod("MODE.DAT", static_cast<mode_t>(c.OldMode));
        }
        mode_t saved = umask(c.Umask);
        DosFile file;
        int code = CreateFile("MODE.DAT", file);
        umask(saved);
        ASSERT_EQ(code, 0);
        BlockWrite(file, New.data(), New.size());
        CloseFile(file);
        EXPECT_EQ(ModeOf("MODE.DAT"), c.Expected);
        EXPECT_EQ(ReadWholeFile("MODE.DAT"), New);
    }
}

// New files of ours that a killed run left beside the file are removed by
// the next replacement of that file; one that another run still writes
// (it holds its lock or was made a moment ago), ours for another file, and
// the user's own files stay.
TEST_P(ReplaceTest, LeftoversOfAKilledRunAreRemoved) {
    WriteWholeFile("OUT.TVR", Old);
    const std::vector<std::string> stale = {".OUT.TVR.make_tvr-abc123", ".OUT.TVR.make_tvr-ZZZZZZ"};
    const std::vector<std::string> kept = {".OUT.TVR.make_tvr-held00", ".OTHER.TVR.make_tvr-abc123",
                                           ".OUT.TVR.make_tvr-abc", "OUT.TVR.make_tvr-abc123"};
    const std::string fresh = ".OUT.TVR.make_tvr-new000";  // just made by another run, not yet locked
    // Left over from a run an hour ago.
    auto age = [](const std::string& name) {
        timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        utimensat(AT_FDCWD, name.c_str(), times, 0);
    };
    for (const std::string& name : stale) {
        WriteWholeFile(name, {1});
        age(name);
    }
    for (const std::string& name : kept) {
        WriteWholeFile(name, {2});
        age(name);
    }
    WriteWholeFile(fresh, {3});
    int held = open(".OUT.TVR.make_tvr-held00", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    DosFile file;
    ASSERT_EQ(CreateFile("OUT.TVR", file), 0);
    BlockWrite(file, New.data(), New.size());
    CloseFile(file);
    close(held);
    for (const std::string& name : stale) EXPECT_FALSE(FileIsThere(name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(FileIsThere(name)) << name;
    EXPECT_TRUE(FileIsThere(fresh));
    EXPECT_EQ(ReadWholeFile("OUT.TVR"), New);
}

// A name that leads through a symbolic link replaces the file the link
// leads to; the link stays a link.
TEST_P(ReplaceTest, ASymbolicLinkStaysALink) {
    std::filesystem::create_directory("real");
    WriteWholeFile("real/target.tvr", Old);
    std::filesystem::create_symlink("real/target.tvr", "link.tvr");
    DosFile file;
    ASSERT_EQ(CreateFile("LINK.TVR", file), 0);
    BlockWrite(file, New.data(), New.size());
    CloseFile(file);
    EXPECT_TRUE(std::filesystem::is_symlink("link.tvr"));
    EXPECT_EQ(ReadWholeFile("real/target.tvr"), New);
    EXPECT_EQ(Names(DirectoryEntries("real")), "target.tvr ");
}

// The whole-buffer replacement for the command line: the same guarantees,
// failures as an errno.
TEST_P(ReplaceTest, WriteFileSafely) {
    std::filesystem::create_directory("dir");
    const struct {
        const char* What;
        const char* Path;
        bool OldFile;
        int Error;
    } cases[] = {
        {"new file", "fresh.png", false, 0},
        {"replaced file", "old.png", true, 0},
        {"no such directory", "nodir/x.png", false, ENOENT},
        {"a directory", "dir", false, EISDIR},
        {"a device, written as it is", "/dev/null", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.OldFile) WriteWholeFile(c.Path, Old);
        EXPECT_EQ(WriteFileSafely(c.Path, New.data(), New.size()), c.Error);
        if (c.Error == 0 && std::string(c.Path) != "/dev/null") {
            EXPECT_EQ(ReadWholeFile(c.Path), New);
        }
    }
    EXPECT_EQ(Names(DirectoryEntries(".")), "dir fresh.png old.png ");
    EXPECT_TRUE(std::filesystem::is_empty("dir"));

    // A write the disk refuses: the old file whole, nothing beside it.
    WriteWholeFile("full.png", Old);
    bool unnamed = GetParam();
    int error = RunInChild([unnamed] {
        AllowUnnamedTemporaries(unnamed);
        LimitFileSize(2);
        return WriteFileSafely("full.png", New.data(), New.size());
    });
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(ReadWholeFile("full.png"), Old);
    EXPECT_EQ(Names(DirectoryEntries(".")), "dir fresh.png full.png old.png ");
}

// Without replacing, the name must still be free when the new file is put
// in place: a name another run took meanwhile is EEXIST and keeps its file,
// nothing of ours left; a free one gets the file whole.
TEST_P(ReplaceTest, PlacedOnlyWhereTheNameIsFree) {
    int handle = -1;
    ASSERT_EQ(PrepareFileSafely("race.tvr", New.data(), New.size(), false, handle), 0);
    EXPECT_FALSE(std::filesystem::exists("race.tvr")) << "prepared, not yet in place";
    WriteWholeFile("race.tvr", Old);  // the other run wins
    EXPECT_EQ(PlaceFileSafely(handle), EEXIST);
    EXPECT_EQ(ReadWholeFile("race.tvr"), Old);
    EXPECT_EQ(Names(DirectoryEntries(".")), "race.tvr ");

    EXPECT_EQ(PrepareFileSafely("race.tvr", New.data(), New.size(), false, handle), EEXIST);
    ASSERT_EQ(PrepareFileSafely("free.tvr", New.data(), New.size(), false, handle), 0);
    EXPECT_EQ(PlaceFileSafely(handle), 0);
    EXPECT_EQ(ReadWholeFile("free.tvr"), New);

    // Given up: nothing in place, nothing left.
    ASSERT_EQ(PrepareFileSafely("given-up.tvr", New.data(), New.size(), true, handle), 0);
    AbandonFileSafely(handle);
    EXPECT_EQ(Names(DirectoryEntries(".")), "free.tvr race.tvr ");
}

// The longest name a directory holds is written and replaced: the
// temporary beside it does not grow with it. A link to nothing is refused,
// the link kept.
TEST_P(ReplaceTest, LongestNamesAndLinksToNothing) {
    const std::string longest(NAME_MAX, 'n');
    EXPECT_EQ(WriteFileSafely(longest, Old.data(), Old.size()), 0);
    EXPECT_EQ(WriteFileSafely(longest, New.data(), New.size()), 0);
    EXPECT_EQ(ReadWholeFile(longest), New);
    EXPECT_EQ(Names(DirectoryEntries(".")), longest + " ");

    std::filesystem::create_symlink("nowhere/x.tvr", "dangling.tvr");
    EXPECT_EQ(WriteFileSafely("dangling.tvr", New.data(), New.size()), ELOOP);
    EXPECT_TRUE(std::filesystem::is_symlink("dangling.tvr"));
    EXPECT_FALSE(std::filesystem::exists("nowhere"));
}

INSTANTIATE_TEST_SUITE_P(NewFiles, ReplaceTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Unnamed" : "Named"; });

// The overwrite warning's test: true when any spelling the lookup matches
// can be opened for reading and writing.
// A device has nothing to truncate or to replace: it is written in place.
TEST(CreateFileTest, ADeviceIsWrittenInPlace) {
    ScriptedPowerOn();
    DosFile file;
    ASSERT_EQ(CreateFile("/dev/null", file), 0);
    BlockWrite(file, Old.data(), Old.size());
    CloseFile(file);
}

TEST(DosFileExistsTest, AnyOpenableSpellingCounts) {
    ScratchDirectory scratch;
    ScriptedPowerOn();
    const struct {
        const char* What;
        std::vector<std::pair<const char*, mode_t>> Files;
        const char* Name;
        bool Exists;
    } cases[] = {
        {"read-only HERO.TVR, writable HERO.tvr", {{"HERO.TVR", 0444}, {"HERO.tvr", 0644}}, "HERO.TVR", true},
        {"writable HERO.TVR, read-only HERO.tvr", {{"HERO.TVR", 0644}, {"HERO.tvr", 0444}}, "HERO.tvr", true},
        {"only another spelling", {{"hero.TvR", 0644}}, "HERO.TVR", true},
        {"read-only only", {{"HERO.TVR", 0444}, {"hero.tvr", 0444}}, "HERO.TVR", false},
        {"none", {}, "HERO.TVR", false},
        {"in a folder of another spelling", {{"Sub/hero.tvr", 0644}}, "SUB\\HERO.TVR", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::filesystem::remove_all("Sub");
        for (const std::string& name : DirectoryEntries(".")) std::filesystem::remove(name);
        std::filesystem::create_directory("Sub");
        for (const auto& [name, mode] : c.Files) {
            WriteWholeFile(name, Old);
            chmod(name, mode);
        }
        EXPECT_EQ(DosFileExists(c.Name), c.Exists);
    }
}

}  // namespace
