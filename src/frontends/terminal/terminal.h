// The terminal front end: the emulated PC on the user's terminal.
#pragma once

// Sets the terminal up, attaches the terminal front end and brings the
// machine to its start state. Ends the process with a clear message (exit
// code ExitUnusableTerminal) when there is no terminal it can drive.
void TerminalPowerOn();

inline constexpr int ExitUnusableTerminal = 1;
