// Opening files that must be ordinary files. A FIFO with no writer blocks
// a plain open for reading, and one with no reader blocks an open for
// writing: a program that meets one where it expects a file would hang
// there, deaf to its own time limits. These never wait: what is not a
// regular file is refused at once.
// Threads: plain functions; any thread.
#pragma once

#include <string>

#include "platform/Status.h"

namespace bw {

// A descriptor of the regular file `path` opened for reading (O_CLOEXEC,
// blocking reads), or -1 with `error` set (errno; EINVAL for a file that is
// not a regular file: a FIFO, a device, a folder).
int OpenRegularForReading(const std::string& path, int& error);

// Whether `path` may be created or replaced as a file: it does not exist
// yet, or it is a regular file. Failure: `failure_key` with `path` as %1
// and "not a regular file" (or the system's text) as %2.
Status CheckFileTarget(const std::string& path, const std::string& failure_key);

// Whether `a` and `b` name the same existing file (through links too).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace bw
