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
// rings the bell and CR/LF move the cursor. A pending Ctrl-Break is acted on
// here, after the output: the key buffer is emptied, "^C" and a line end are
// written, and the program ends with exit code 255.
void ConsoleWrite(const std::string& text);
void ConsoleWriteLine(const std::string& text);

// Teletype output without the Ctrl-Break check, for last words.
void ConsoleTeletype(const std::string& text);

// Called by a front end when the user presses Ctrl-Break (Ctrl-C): the break
// is noted and a 0/0 key is put into the keyboard buffer.
void ConsoleBreak();
bool ConsoleBreakPending();

void ResetConsole();
