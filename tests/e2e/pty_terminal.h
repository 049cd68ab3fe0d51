// A program run under a pseudo-terminal whose screen is kept by libvterm,
// the way a terminal emulator would show it. Every wait has a time limit, so
// a test fails instead of hanging.
#pragma once
#include <sys/ioctl.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct RunOptions {
    std::vector<std::string> Arguments;    // the program first
    std::vector<std::string> Environment;  // NAME=value; nothing else is passed on
    std::string Directory;                 // current directory of the program
    std::string StderrPath;                // standard error to this file; empty: the terminal
    std::string StdoutPath;                // standard output to this file; empty: the terminal
    // Bytes typed at the terminal before the program starts: the program
    // is run only once they wait in the terminal's input.
    std::string TypedAhead{};
};

// The environment of a user at an xterm in a UTF-8 locale.
std::vector<std::string> XtermEnvironment(const std::string& home);

class PtyTerminal {
  public:
    // cellWidth and cellHeight: the pixel size of a cell the terminal
    // reports (0: it reports none, like most).
    PtyTerminal(int rows = 25, int columns = 80, int cellWidth = 0, int cellHeight = 0);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Shows bytes as if written before the program ran (the shell's screen).
    void Show(const std::string& bytes);
    void Start(const RunOptions& options);

    // Reads what the program wrote within timeoutMs (less once it pauses).
    void Pump(int timeoutMs);
    // Deadlines of seconds: a busy machine makes a test slower, not red.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000);
    bool WaitForText(int row, const std::string& text, int timeoutMs = 20000);
    // The wait status once the program has ended, or nothing after
    // timeoutMs (the program is then killed).
    std::optional<int> WaitExit(int timeoutMs = 20000);

    // Input as the terminal sends it for a key (it knows the cursor key mode
    // the program set), for text, and as raw bytes.
    void Key(VTermKey key, VTermModifier modifier = VTERM_MOD_NONE);
    void Text(const std::string& utf8);
    void Raw(const std::string& bytes);
    void Resize(int rows, int columns);
    void Signal(int signal);

    // Screen contents, 0-based.
    std::string Row(int row) const;  // UTF-8, trailing blanks removed
    uint32_t Character(int row, int column) const;
    VTermScreenCell Cell(int row, int column) const;
    VTermPos CursorPosition() const;
    pid_t Pid() const { return Pid_; }  // of the program, once started
    bool AltScreen() const { return AltScreen_; }
    bool CursorVisible() const { return CursorVisible_; }
    int Bells() const { return Bells_; }
    int Rows() const { return Rows_; }
    int Columns() const { return Columns_; }
    const std::string& Output() const { return Output_; }
    // The line settings of the pseudo-terminal now.
    struct termios LineSettings() const;
    void SetLineSettings(const struct termios& settings);
    // What the terminal sends for a key now, without sending it.
    std::string KeyBytes(VTermKey key);

  private:
    static void OnOutput(const char* bytes, size_t length, void* user);
    static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
    static int OnBell(void* user);

    struct winsize Size() const;

    int Rows_, Columns_, CellWidth_, CellHeight_;
    VTerm* Vt_ = nullptr;
    VTermScreen* Screen_ = nullptr;
    VTermScreenCallbacks Callbacks_{};
    int Master_ = -1;
    int Slave_ = -1;  // kept open so the line settings stay readable after the program ends
    pid_t Pid_ = -1;
    bool Reaped_ = false;
    bool AltScreen_ = false;
    bool CursorVisible_ = true;
    int Bells_ = 0;
    std::string Output_;
    std::string* Capture_ = nullptr;  // where terminal replies go instead of the program
};

// Runs a program without a terminal: standard input from /dev/null,
// standard output and error into pipes.
struct PlainRun {
    int Status = -1;
    std::string Stdout, Stderr;
};
PlainRun RunWithoutTerminal(const RunOptions& options, int timeoutMs = 10000);

// A fresh directory, removed with everything in it at the end.
struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string Path;
};

std::string ReadFile(const std::string& path);
