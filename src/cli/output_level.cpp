/*
 * Prints messages on standard error, which leaves standard output to a command's results. The
 * level decides which notes and details appear; the terminal refusal ignores it, because it
 * explains a failure.
 */
#include "cli/output_level.h"

#include <cstdio>

#include "pc/runtime/host_files.h"
#include "pc/runtime/runtime.h"

void Note(const OutputLevel& level, const std::string& line) {
    if (!level.Quiet) std::fprintf(stderr, "make_tvr: %s\n", line.c_str());
}

void Detail(const OutputLevel& level, const std::string& line) {
    if (level.Verbose) std::fprintf(stderr, "make_tvr: %s\n", line.c_str());
}

std::string Stopwatch::Elapsed() const {
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - Start_;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds.count());
    return text;
}

// True means the caller must stop without writing. A given force ends the test before the terminal
// is looked at.
bool RefuseBinaryToTerminal(const std::string& output, bool force, const std::string& what) {
    if (force || !HostOutputIsTerminal(output)) return false;
    std::string where = output == "-" ? "standard output" : PrintableText(output);
    std::fprintf(stderr,
                 "make_tvr: %s is a terminal: %s is not written there; name a file with -o FILE, or give -f to "
                 "write it anyway\n",
                 where.c_str(), what.c_str());
    return true;
}
