// A run of the real program in a directory of its own, for the end-to-end
// fault tests: the bundled sample, the way to the menu and the capture, and
// what the runs are checked against.
#pragma once
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "support/faults.h"

// A mount namespace of this test program's own, so mounts vanish with the
// process.
inline bool PrivateMounts() {
    static bool entered = EnterPrivateMounts();
    return entered;
}

// The settings record for name and a grid; the header switch on.
inline std::string Settings(const std::string& name, int16_t xSize, int16_t ySize, int16_t xNumber, int16_t yNumber) {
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
    std::string Directory = Dir.Path;  // where the program runs: Dir, or another run's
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
    std::string Path(const std::string& name) const { return Directory + "/" + name; }
    std::string File(const std::string& name) const { return ReadFile(Path(name)); }

    // The bundled sample: HERO.PCX and the settings for its eight frames.
    void Sample() { ASSERT_EQ(std::system(("cd '" + Directory + "' && '" MAKE_SAMPLE_BINARY "'").c_str()), 0); }
    void Start(std::vector<std::string> environment = {}, int rows = 25, int columns = 80) {
        if (environment.empty()) environment = XtermEnvironment(Dir.Path);
        Terminal = std::make_unique<PtyTerminal>(rows, columns);
        ShowShell(*Terminal);
        // Standard error goes beside the working directory, so a full or
        // read-only disk there does not take it too.
        Terminal->Start({{MAKE_TVR_BINARY}, environment, Directory, Dir.Path + ".stderr", ""});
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

inline std::string RuntimeError(int code) {
    char line[32];
    std::snprintf(line, sizeof line, "Runtime error %03d at ", code);
    return line;
}

inline const std::string OldAnimation = "an animation the user keeps";

// The run of the signal tables: the sample's settings, HERO.tvr there or
// not, the signal sent in the menu or after three frames of the capture.
// Checks what every ending keeps (the terminal back, the settings and the
// animation file as they were, nothing left beside them) and gives the
// wait status for the caller to judge how it ended.
inline std::optional<int> SignalInTheMenuOrTheCapture(int signal, bool capture, bool oldFile) {
    Session run;
    run.Sample();
    const std::string settings = run.File("make_tvr.cfg");
    if (oldFile) WriteFile(run.Path("HERO.tvr"), OldAnimation);
    run.ToMenu();
    if (capture) {
        run.ToCapture(oldFile);
        run.FrameKeys(3);
    }
    run.Terminal->Signal(signal);
    std::optional<int> status = run.Terminal->WaitExit();
    EXPECT_TRUE(TerminalRestored(*run.Terminal));
    EXPECT_EQ(run.File("make_tvr.cfg"), settings);
    std::vector<std::string> expected = {"HERO.PCX", "make_tvr.cfg"};
    if (oldFile) {
        EXPECT_EQ(run.File("HERO.tvr"), OldAnimation);
        expected = {"HERO.PCX", "HERO.tvr", "make_tvr.cfg"};
    }
    EXPECT_EQ(DirectoryEntries(run.Dir.Path), expected);
    return status;
}

inline constexpr int DosPathNotFoundCode = 3;
inline constexpr int DosAccessDeniedCode = 5;
