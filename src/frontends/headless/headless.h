// The front end of the command line: the machine runs with nobody watching.
// Nothing is shown and no terminal is touched; the display clock is virtual,
// so no wait sleeps; a wait for a key finds one (Enter) at once, which is
// what the capture's frame keys need. The program's end unwinds to the
// caller instead of ending the process.
#pragma once

// Thrown when the program ends (Halt, the error stop, the graphics stop).
// What the console owes the user stays in OwedConsoleText.
struct HeadlessStop {
    int ExitCode;
};

// Resets every platform module and attaches the headless front end.
void HeadlessPowerOn();

// Keys handed out since the power-on.
int HeadlessKeysGiven();
