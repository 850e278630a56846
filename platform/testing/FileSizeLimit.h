// FileSizeLimit: a disk that fills up, for the length of a scope. While it
// lives, no file of this process can grow past `bytes`: a write beyond
// fails with EFBIG (SIGXFSZ is ignored meanwhile), as one fails with ENOSPC
// on a full disk. The limit and the signal's handler come back after.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace bw {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*handler_)(int) = SIG_DFL;
};

}  // namespace bw
