#include "platform/serial/TtyPort.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace bw {

namespace {

// Has to wrap the system call directly, before anything else can change errno.
int Errno(int result) { return result < 0 ? errno : 0; }

struct SpeedRow {
  unsigned bits_per_second;
  speed_t setting;
};

constexpr SpeedRow kSpeeds[] = {
    {300, B300},     {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},   {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

}  // namespace

TtyPort::~TtyPort() { Close(); }

// The source is left at -1, so its destructor does not close the descriptor that has moved here.
TtyPort::TtyPort(TtyPort&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

TtyPort& TtyPort::operator=(TtyPort&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int TtyPort::Open(const std::string& path) {
  Close();
  // O_NONBLOCK stays set after opening; Read and Write rely on it to get EAGAIN instead of
  // blocking.
  const int fd =
      ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  // The lock holds against every opener through this class, root included;
  // TIOCEXCL adds the other programs that open without locking.
  if (::flock(fd, LOCK_EX | LOCK_NB) < 0) {
    // A held lock is reported as EBUSY, the same code that open() gives for a device under
    // TIOCEXCL, so callers have one case to handle.
    const int error = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    return error;
  }
  if (::ioctl(fd, TIOCEXCL) < 0) {
    // Saved first because close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    return error;
  }
  fd_ = fd;
  return 0;
}

void TtyPort::Close() {
  if (fd_ < 0) return;
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);  // also drops the flock
  fd_ = -1;
}

int TtyPort::ConfigureControlLines() {
  termios settings{};
  // Starting from the current settings leaves speed and character format as they were.
  if (::tcgetattr(fd_, &settings) < 0) return errno;
  settings.c_cflag |= CLOCAL | CREAD;
  settings.c_cflag &= ~CRTSCTS;
  return Errno(::tcsetattr(fd_, TCSANOW, &settings));
}

int TtyPort::ConfigureRaw(unsigned speed) {
  const SpeedRow* row = nullptr;
  for (const SpeedRow& r : kSpeeds) {
    if (r.bits_per_second == speed) row = &r;
  }
  // An unknown speed is refused before the device is touched.
  if (!row) return EINVAL;
  termios settings{};
  if (::tcgetattr(fd_, &settings) < 0) return errno;
  ::cfmakeraw(&settings);
  // CSIZE is a field of several bits, so it must be cleared before CS8 is set.
  settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  settings.c_iflag &= ~(IXON | IXOFF | IXANY);
  // A read is satisfied by a single byte, with no timer between bytes.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (::cfsetispeed(&settings, row->setting) < 0) return errno;
  if (::cfsetospeed(&settings, row->setting) < 0) return errno;
  return Errno(::tcsetattr(fd_, TCSANOW, &settings));
}

int TtyPort::SetLine(OutputLine line, bool on) {
  const int bits = TiocmOfLine(line);
  // TIOCMBIS and TIOCMBIC change only the given bits, so the other output line keeps its state
  // without being read first.
  return Errno(::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits));
}

int TtyPort::ReadModemStatus(uint32_t& status) const {
  int bits = 0;
  if (::ioctl(fd_, TIOCMGET, &bits) < 0) return errno;
  // Written on success only; on failure the caller's value stays as it was.
  status = StatusFromTiocm(bits);
  return 0;
}

int TtyPort::WaitForLineChange() const {
  // This call takes the mask itself as its argument, not a pointer to it. Ring is not in the mask
  // and does not end the wait.
  return Errno(::ioctl(fd_, TIOCMIWAIT, TIOCM_CTS | TIOCM_DSR | TIOCM_CAR));
}

int TtyPort::ReadErrorCounts(LineErrorCounts& counts) const {
  serial_icounter_struct icount{};
  if (::ioctl(fd_, TIOCGICOUNT, &icount) < 0) return errno;
  counts.frame = static_cast<uint32_t>(icount.frame);
  counts.overrun = static_cast<uint32_t>(icount.overrun);
  counts.parity = static_cast<uint32_t>(icount.parity);
  counts.buf_overrun = static_cast<uint32_t>(icount.buf_overrun);
  return 0;
}

int TtyPort::BytesQueued(int& count) const {
  return Errno(::ioctl(fd_, FIONREAD, &count));
}

ssize_t TtyPort::Read(void* buffer, size_t size) const {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return 0;
    return -errno;
  }
}

int TtyPort::Write(const void* data, size_t size) const {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // The driver may take part of the data: with 10 bytes and 4 accepted, the next round starts at
  // byte 4 with 6 left. A size of 0 returns 0 without a system call.
  while (size > 0) {
    const ssize_t put = ::write(fd_, bytes, size);
    if (put > 0) {
      bytes += put;
      size -= static_cast<size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno != EAGAIN) return errno;
    pollfd room{fd_, POLLOUT, 0};  // full: wait for the driver to take more
    // Waits without a time limit. After a signal revents is still 0, so the loop simply tries the
    // write again.
    if (::poll(&room, 1, -1) < 0 && errno != EINTR) return errno;
    if (room.revents & (POLLERR | POLLHUP | POLLNVAL)) return EIO;
  }
  return 0;
}

}  // namespace bw
