// The program's own modules back to their start: for tests, fuzz targets
// and benchmarks that run the program more than once in one process.
#pragma once

// The text kit, the settings record, the PCX loader and the frame capture
// (its blocks given back). The machine below has its own reset
// (ResetMachine), which a front end's power-on runs.
void ResetProgram();
