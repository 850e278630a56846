#include "platform/wave/ReadableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bw {

ReadableFile::~ReadableFile() {
  if (fd_ >= 0) ::close(fd_);
}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

int ReadableFile::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

Result<ReadableFile> ReadableFile::Open(const std::string& path) {
  // O_NONBLOCK so that opening a FIFO cannot hang; cleared again below.
  ReadableFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.IsOpen())
    return Status::Failure("kCannotReadSoundFile", path, std::strerror(errno));
  struct stat st {};
  if (::fstat(file.Fd(), &st) != 0) {
    return Status::Failure("kCannotReadSoundFile", path, std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) {
    return Status::Failure("kCannotReadSoundFile", path, "not a regular file");
  }
  const int flags = ::fcntl(file.Fd(), F_GETFL);
  if (flags >= 0) ::fcntl(file.Fd(), F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

}  // namespace bw
