// The program from start-up to exit.
#pragma once
#include <string>

#include "program/textui/window.h"

// The overwrite warning's window.
extern TextWindow WarningWindow;

// Start-up in its fixed order: the console (text mode), the text kit, then
// ExitHandler into the termination slot.
void StartProgram();

// The whole run; never returns (every end goes through Halt).
[[noreturn]] void RunProgram();

// True when the file can be opened for reading and writing.
bool FileExists(const std::string& name);

// Restores the text colours and clears the screen; run once at termination.
void ExitHandler();
