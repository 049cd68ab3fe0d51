// Only this file includes <term.h>: its capability names are macros.
#include <curses.h>
#include <term.h>

#include <cstring>
#include <string>

#include "pc/runtime/runtime.h"
#include "terminal_internal.h"

namespace {
constexpr size_t MaxTerminalTypeLength = 255;
}  // namespace

std::string TerminalProblem(const char* term, bool* entryMissing) {
    if (entryMissing) *entryMissing = false;
    if (term == nullptr || *term == '\0') return "TERM is not set, so the terminal cannot be driven";
    // TERM comes from outside: shown with its control bytes escaped.
    std::string name = PrintableText(term);
    // A terminfo entry is a file named after its type: a longer TERM names
    // none, and ncurses would only say that no descriptions are installed.
    size_t length = std::strlen(term);
    if (length > MaxTerminalTypeLength)
        return "TERM is " + std::to_string(length) + " characters long; a terminal type has at most " +
               std::to_string(MaxTerminalTypeLength);
    int status = 0;
    if (setupterm(term, 1, &status) != OK) {
        if (entryMissing) *entryMissing = status == 0;
        if (status == -1) return "no terminal descriptions (terminfo) are installed";
        return "the terminal type \"" + name + "\" is unknown (TERM names no terminfo entry)";
    }
    const char* move = tigetstr("cup");
    bool canMove = move != nullptr && move != reinterpret_cast<char*>(-1);
    bool generic = tigetflag("gn") > 0;
    bool hardCopy = tigetflag("hc") > 0;
    del_curterm(cur_term);
    cur_term = nullptr;
    if (generic || hardCopy || !canMove)
        return "the terminal type \"" + name + "\" cannot place the cursor; a full-screen terminal is needed";
    return "";
}
