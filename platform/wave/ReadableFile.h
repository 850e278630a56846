// ReadableFile: an open file descriptor for reading that closes itself.
// The players open their file on the caller's thread, so that "cannot be
// opened" is known at once, and the worker reads what was checked.
//
// Threads: one owner at a time; moving hands it to another thread.
#pragma once

#include <string>

#include "platform/Result.h"

namespace bw {

class ReadableFile {
 public:
  ReadableFile() = default;
  explicit ReadableFile(int fd) : fd_(fd) {}
  ~ReadableFile();
  ReadableFile(ReadableFile&& other) noexcept : fd_(other.Release()) {}
  ReadableFile& operator=(ReadableFile&& other) noexcept;
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;

  // Opens a regular file for reading. Anything else (missing, no
  // permission, a directory, a pipe or device that could block a reader)
  // is kCannotReadSoundFile with the path and the reason.
  static Result<ReadableFile> Open(const std::string& path);

  int Fd() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Hands the descriptor over (-1 when none); the caller closes it.
  int Release();

 private:
  int fd_ = -1;
};

}  // namespace bw
