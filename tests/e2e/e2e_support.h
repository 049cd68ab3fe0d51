// Checks shared by the end-to-end tests.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "pty_terminal.h"
#include "support/waits.h"

// A cell's colour as the terminal was told it.
inline std::string ColorName(const VTermColor& color) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color)) return "default";
    if (VTERM_COLOR_IS_INDEXED(&color)) return std::to_string(color.indexed.idx);
    std::ostringstream rgb;
    rgb << "#" << std::hex << (color.rgb.red << 16 | color.rgb.green << 8 | color.rgb.blue);
    return rgb.str();
}

// What a cell shows: the colours of its upper and lower half, whichever
// symbol and colours give them; any other symbol as it is.
inline std::string Look(const VTermScreenCell& cell) {
    std::string fg = ColorName(cell.fg), bg = ColorName(cell.bg);
    if (cell.attrs.reverse) std::swap(fg, bg);
    switch (cell.chars[0]) {
        case 0:
        case ' ':
            return bg + "/" + bg;
        case 0x2588:
            return fg + "/" + fg;  // full block
        case 0x2580:
            return fg + "/" + bg;  // upper half
        case 0x2584:
            return bg + "/" + fg;  // lower half
        default:
            return "U+" + std::to_string(cell.chars[0]) + " " + fg + " on " + bg;
    }
}

// What the shell had on the screen before the program started.
inline constexpr const char* ShellLine = "user@host:~/sprites$ run it";

inline void ShowShell(PtyTerminal& terminal) { terminal.Show(std::string(ShellLine) + "\r\n"); }

// The terminal is as the user had it: cooked line settings, the cursor on,
// the normal screen with what the shell had shown, cursor keys in their
// normal mode.
inline testing::AssertionResult TerminalRestored(PtyTerminal& terminal) {
    struct termios settings = terminal.LineSettings();
    if ((settings.c_lflag & (ICANON | ECHO | ISIG)) != (ICANON | ECHO | ISIG))
        return testing::AssertionFailure()
               << "line settings are not cooked (c_lflag " << std::hex << settings.c_lflag << ")";
    if (!(settings.c_iflag & ICRNL) || !(settings.c_oflag & OPOST))
        return testing::AssertionFailure() << "input or output processing is off";
    if (terminal.AltScreen()) return testing::AssertionFailure() << "still on the alternate screen";
    if (!terminal.CursorVisible()) return testing::AssertionFailure() << "the cursor is hidden";
    if (terminal.Row(0) != ShellLine)
        return testing::AssertionFailure()
               << "the shell's screen is not back; row 1 reads \"" << terminal.Row(0) << "\"";
    std::string up = terminal.KeyBytes(VTERM_KEY_UP);
    if (up != "\x1b[A") return testing::AssertionFailure() << "cursor keys are left in application mode";
    return testing::AssertionSuccess();
}

// Ended by that signal (or, under the sanitizers, reported by their handler).
inline bool EndedBySignal(const std::optional<int>& status, int signal) {
    if (status && WIFSIGNALED(*status) && WTERMSIG(*status) == signal) return true;
#ifdef E2E_SANITIZED
    // The sanitizer's own handler reports the signal and exits.
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) != 0) return true;
#endif
    return false;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

inline int CountLines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}
