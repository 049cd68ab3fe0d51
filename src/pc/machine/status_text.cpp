/*
 * Keeps one status line with a counter that lets a reader notice a new text.
 */
#include "pc/machine/status_text.h"

namespace {
struct StatusTextState {
    std::string Text;
    uint32_t Changes = 0;
    bool Shown = true;
};
StatusTextState Status;
}  // namespace

void SetStatusText(const std::string& text) {
    // Repeating the same text leaves the counter alone, so it signals no change.
    if (text == Status.Text) return;
    Status.Text = text;
    ++Status.Changes;
}

bool StatusTextShown() { return Status.Shown; }
void SetStatusTextShown(bool shown) { Status.Shown = shown; }

const std::string& StatusText() { return Status.Text; }
uint32_t StatusTextChanges() { return Status.Changes; }

void ResetStatusText() {
    Status.Text.clear();
    // Counts even when the text was already empty.
    ++Status.Changes;
    Status.Shown = true;
}
