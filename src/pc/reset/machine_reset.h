// The emulated PC at power-on: every platform module in its start state.
#pragma once

// Video, BIOS, console, runtime (files, heap, termination slot), the
// graphics library and the status text, in that order. Every front end calls it when it powers
// the machine on; tests, fuzz targets and benchmarks through them.
void ResetMachine();
