// Shared between the runtime's own files, not part of its interface.
#pragma once
#include <sys/stat.h>

#include <string>

#include "pc/runtime/runtime.h"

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

// Starts the replacement of target (an existing regular file when old is
// given): gives the descriptor of the new file, or -errno.
int BeginReplacement(const std::string& target, const struct stat* old);
// Whether handle is the new file of a replacement under way.
bool IsReplacement(int handle);
// Flushes the new file and puts it in place; gives 0 or the errno. Either
// way the replacement is over and handle closed; on failure nothing of the
// new file is left.
int CommitReplacement(int handle);
// Every replacement under way given up: the old files stay.
void AbandonAllReplacements();

void ResetHeap();
