// What the subcommands say besides their results: notes (silenced by
// --quiet), the settings used and the time taken (added by --verbose), and
// the refusal to send binary data to a terminal.
#pragma once
#include <chrono>
#include <string>

struct OutputLevel {
    bool Quiet = false;    // no notes, no closing line
    bool Verbose = false;  // the settings used and the time taken too
};

// "make_tvr: " + line on standard error, unless quiet.
void Note(const OutputLevel& level, const std::string& line);
// "make_tvr: " + line on standard error, when verbose.
void Detail(const OutputLevel& level, const std::string& line);

// Seconds since it was made, for --verbose.
class Stopwatch {
  public:
    Stopwatch() : Start_(std::chrono::steady_clock::now()) {}
    // "0.012 s"
    std::string Elapsed() const;

  private:
    std::chrono::steady_clock::time_point Start_;
};

// True, with a line on standard error saying what to do instead, when
// output (a path, or "-" for standard output) is a terminal and force is
// not given: what a subcommand writes there is binary, and would only
// scramble the screen. what names it ("an animation file").
bool RefuseBinaryToTerminal(const std::string& output, bool force, const std::string& what);
