// The terminal front end of this process on a pseudo-terminal: its standard
// input and output become the terminal's side, the benchmark's report goes
// to what standard output was, and a thread reads and counts whatever the
// front end sends.
#pragma once
#include <cstdint>
#include <string>

namespace bench {

struct PtyOptions {
    int Rows = 25;
    int Columns = 80;
    int CellWidth = 0;  // pixels a cell reports, 0 for none (most terminals)
    int CellHeight = 0;
};

// Opens the pseudo-terminal, moves standard input and output onto it (the
// report stream to the old standard output) and starts the reader.
void AttachPty(const PtyOptions& options);
// Changes the size the terminal reports (the pixels of a cell included).
void ResizePty(const PtyOptions& options);
// Bytes the front end has sent so far, once everything it wrote has been read.
uint64_t SettledOutputBytes();
// What the reader saw last, up to a limit; for checks.
std::string RecentOutput();

}  // namespace bench
