// The program from start-up to exit.
#pragma once
#include <string>

// The whole run; never returns (every end goes through Halt).
[[noreturn]] void RunProgram();

bool FileExists(const std::string& name);
void ExitHandler();
