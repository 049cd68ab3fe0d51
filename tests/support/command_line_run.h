// make_tvr's command line run in the test process, with no display, its
// standard output and standard error captured. For the tests of cli, which
// link it.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"

struct CommandRun {
    int ExitCode;
    std::string Stdout;
    std::string Stderr;
    CommandLineOutcome Outcome;
};

// make_tvr followed by these arguments.
inline CommandRun RunMakeTvr(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "make_tvr");
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CommandLineOutcome outcome = RunCommandLine(static_cast<int>(arguments.size()), argv.data(), Displays{});
    std::string error = testing::internal::GetCapturedStderr();
    std::string output = testing::internal::GetCapturedStdout();
    return {outcome.ExitCode, output, error, outcome};
}
