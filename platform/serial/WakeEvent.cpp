#include "platform/serial/WakeEvent.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace bw {

WakeEvent::~WakeEvent() { Close(); }

int WakeEvent::Open() {
  Close();
  fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd_ < 0 ? errno : 0;
}

void WakeEvent::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void WakeEvent::Signal() const {
  const uint64_t one = 1;
  (void)!::write(fd_, &one, sizeof one);
}

void WakeEvent::Clear() const {
  uint64_t count = 0;
  (void)!::read(fd_, &count, sizeof count);
}

}  // namespace bw
