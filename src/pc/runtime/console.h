// The console unit: key test, cursor placement, teletype output and the
// Ctrl-Break watch.
#pragma once
#include <cstdint>
#include <string>

// The console unit's start-up: a display in any mode other than the text
// modes 0-3 and 7 is switched to mode 3 (80x25 colour text).
void StartConsole();

bool KeyPressed();

// 1-based column and row of the whole-screen console window.
void GotoXY(int column, int row);

// Teletype output: in text mode the characters land at the cursor; code 7
// rings the bell and CR/LF move the cursor.
void ConsoleWrite(const std::string& text);
void ConsoleWriteLine(const std::string& text);

// The same output, for last words.
void ConsoleTeletype(const std::string& text);

// Called by a front end when the user presses Ctrl-Break (Ctrl-C). A user
// who presses it means stop now, so the program ends at once, wherever it
// waits, rather than at the console's next output: the key buffer is
// emptied, "^C" and a line end are written (and owed to standard error),
// and the program ends with exit code 255.
[[noreturn]] void ConsoleBreak();

void ResetConsole();
