// The program's own modules back to their start: for the command line's
// conversion, tests, fuzz targets and benchmarks that run the program more
// than once in one process. The one list of them: a new module with state
// adds its reset here.
#pragma once

// The text kit, the settings record, the PCX loader, the frame capture (its
// blocks given back) and the animation file's writer. The machine below has
// its own reset (ResetMachine), which a front end's power-on runs.
void ResetProgram();
