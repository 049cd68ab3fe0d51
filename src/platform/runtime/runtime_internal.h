// Shared between the runtime's own files, not part of its interface.
#pragma once
#include <sys/stat.h>

#include <string>

#include "platform/runtime/runtime.h"

bool SameIgnoringCase(const std::string& a, const std::string& b);

// The directory part of a host path ("" for the current directory) and its
// last component.
std::string DirectoryOf(const std::string& path);
std::string LastComponentOf(const std::string& path);

// Whether an existing thing is a file the runtime opens: not a directory,
// FIFO or socket, and with a write permission bit.
bool OpenableKind(const struct stat& info);

// The DOS answer to a failed open or create: 2-5, anything else access
// denied.
int OpenFailureCode(int error);

void ResetHeap();
