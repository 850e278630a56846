// TtyPort: one open terminal device (a serial port, a USB serial adapter,
// or the slave side of a pseudo-terminal), taken for this process alone.
//
// Every call returns 0 or the errno value of the system call that failed,
// the convention of the port classes built on it. A device without
// modem-control lines (a pseudo-terminal) fails the line calls with
// ENOTTY; callers that only want what the device offers ignore that.
//
// Threads: once open, the calls may be made from different threads at the
// same time (a reader thread reads while another thread writes or sets a
// line); Open, Close, the move operations and destruction only while no
// other call runs.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/serial/ModemStatusBits.h"

namespace bw {

// Counters of receive errors since the device was opened, as the driver
// keeps them (TIOCGICOUNT).
struct LineErrorCounts {
  uint32_t frame = 0;
  uint32_t overrun = 0;  // the UART's own receive register
  uint32_t parity = 0;
  uint32_t buf_overrun = 0;  // the driver's receive buffer
  bool operator==(const LineErrorCounts&) const = default;
};

class TtyPort {
 public:
  TtyPort() = default;
  ~TtyPort();  // closes
  TtyPort(TtyPort&& other) noexcept;
  TtyPort& operator=(TtyPort&& other) noexcept;
  TtyPort(const TtyPort&) = delete;
  TtyPort& operator=(const TtyPort&) = delete;

  // Opens `path` for reading and writing, without becoming its controlling
  // terminal and without waiting for carrier, in non-blocking mode, and
  // takes it exclusively: an flock() lock that every opener through this
  // class also takes (in this process or another, whatever its rights), and
  // TIOCEXCL, which keeps other unprivileged programs from opening it at
  // all. A device that is already taken gives EBUSY. Closes an open device
  // first.
  int Open(const std::string& path);
  // Harmless when closed.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The descriptor, for poll(); -1 when closed. Stays owned by this object.
  int Fd() const { return fd_; }

  // For keying and carrier lines: a local line (CLOCAL, so that a carrier
  // drop neither hangs the device up nor blocks it) without hardware
  // handshake (CRTSCTS off), so that RTS and DTR move only when we say.
  int ConfigureControlLines();
  // For a byte stream: raw bytes (no echo, no line editing, no character
  // translation, no software flow control), 8 data bits, no parity, one
  // stop bit at `speed` bit/s, a local line without hardware handshake.
  // A speed the kernel has no setting for gives EINVAL.
  int ConfigureRaw(unsigned speed);

  int SetLine(OutputLine line, bool on);
  // The modem-status word (kStatusCts, ...).
  int ReadModemStatus(uint32_t& status) const;
  // Blocks until CTS, DSR or CD changes (TIOCMIWAIT). Only a signal ends
  // the wait early (EINTR); see InterruptibleCall. Drivers without the
  // call give ENOTTY or EINVAL at once.
  int WaitForLineChange() const;
  int ReadErrorCounts(LineErrorCounts& counts) const;
  // Bytes received and not yet read.
  int BytesQueued(int& count) const;

  // Reads what has arrived, up to `size` bytes, without waiting: the number
  // read (0 when nothing was there), or -errno.
  ssize_t Read(void* buffer, size_t size) const;
  // Writes all `size` bytes, waiting for room as long as it takes. 0 or
  // errno.
  int Write(const void* data, size_t size) const;

 private:
  int fd_ = -1;
};

}  // namespace bw
