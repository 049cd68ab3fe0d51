// The notice shown while the terminal is smaller than the text page.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "screen_internal.h"
#include "terminal_internal.h"

namespace {

// Fills lines greedily with whole words and never splits one, so a word longer than width gets a
// line of its own that is too wide.
std::vector<std::string> Wrap(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(pos, end - pos);
        pos = end + 1;
        // The 1 is the joining space: at width 10, "The" and "terminal" need 3 + 1 + 8 = 12, so
        // "terminal" starts a new line.
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

void PresentNotice() {
    if (Screen.Shown == Showing::Notice) return;
    Screen.Shown = Showing::Notice;
    ClearPixelImages();
    werase(stdscr);
    // Pixel images go to the terminal past curses, so the next refresh must repaint everything,
    // not just the differences curses knows of.
    clearok(curscr, TRUE);
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d", COLS, LINES);
    std::string text = std::string("The terminal is ") + size +
                       ": make_tvr needs at least 80x25. Please enlarge it; keys wait until then.";
    std::vector<std::string> lines = Wrap(text, std::max(COLS, 1));
    // Three lines on 24 rows start at row 10; with more lines than rows, top is 0 and the loop
    // drops the last ones.
    int top = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
    for (size_t i = 0; i < lines.size() && top + static_cast<int>(i) < LINES; ++i) {
        int left = std::max(0, (COLS - static_cast<int>(lines[i].size())) / 2);
        PutText(top + static_cast<int>(i), left, lines[i], A_BOLD);
    }
    SetCursorMode(0);
    Refresh();
}
