#include "link/SerialPort.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace bw {

SerialPort::~SerialPort() { Close(); }

int SerialPort::Open(int port, unsigned speed) {
  if (port < 1) {
    // A bad port number still closes the port that was open, just as a failed open by name does.
    Close();
    return EINVAL;
  }
  return OpenByName(PortName(port), speed);
}

int SerialPort::OpenByName(const std::string& name, unsigned speed) {
  Close();
  if (name.size() > kMaxNameLength) return ENAMETOOLONG;
  name_ = name;
  speed_ = speed;
  const std::optional<int> port = ParsePortName(name);
  const std::string path = port ? port_paths(*port) : name;
  if (const int error = tty_.Open(path); error != 0) return error;
  SetRts(false);  // a refusal (no lines on this device) is no failure
  if (const int error = tty_.ConfigureRaw(speed); error != 0) {
    tty_.Close();
    return error;
  }
  uint32_t status = 0;
  // Whether the status can be read decides if the lines are watched at all; a device without them
  // still carries data.
  has_lines_ = tty_.ReadModemStatus(status) == 0;
  {
    std::lock_guard lock(callbacks_mutex_);
    modem_status_ = status;
  }
  if (const int error = wake_.Open(); error != 0) {
    tty_.Close();
    return error;
  }
  // Started last, because the reader uses the device, the wake event and has_lines_ without a
  // lock.
  reader_ = std::jthread([this](std::stop_token stop) { Read(stop); });
  return 0;
}

void SerialPort::Close() {
  {
    std::lock_guard lock(callbacks_mutex_);
    data_callback_ = nullptr;
    event_callback_ = nullptr;
    hang_up_callback_ = nullptr;
    modem_status_ = 0;
  }
  if (reader_.joinable()) {
    reader_.request_stop();
    wake_.Signal();
    reader_.join();
  }
  wake_.Close();
  tty_.Close();
  {
    std::lock_guard lock(callbacks_mutex_);
    hung_up_ = false;
  }
  rts_ = false;
  has_lines_ = false;
}

bool SerialPort::Write(std::span<const uint8_t> bytes) {
  if (!IsOpen()) return false;
  return tty_.Write(bytes.data(), bytes.size()) == 0;
}

bool SerialPort::Write(std::string_view text) {
  return Write(
      std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void SerialPort::SetDtr(bool on) {
  if (IsOpen()) tty_.SetLine(OutputLine::kDtr, on);
}

void SerialPort::SetRts(bool on) {
  if (!IsOpen()) return;
  tty_.SetLine(OutputLine::kRts, on);
  rts_ = on;
}

uint32_t SerialPort::ModemStatus() const {
  std::lock_guard lock(callbacks_mutex_);
  return modem_status_;
}

void SerialPort::SetDataCallback(DataCallback callback) {
  ExchangeDataCallback(std::move(callback));
}

void SerialPort::SetEventCallback(EventCallback callback) {
  ExchangeEventCallback(std::move(callback));
}

SerialPort::DataCallback SerialPort::ExchangeDataCallback(
    DataCallback callback) {
  // Callbacks run under this mutex, so the replaced one has finished once it is acquired. It is
  // also why a callback that called a setter of its own port would deadlock.
  std::lock_guard lock(callbacks_mutex_);
  std::swap(data_callback_, callback);
  return callback;
}

SerialPort::EventCallback SerialPort::ExchangeEventCallback(
    EventCallback callback) {
  EventCallback previous;
  {
    std::lock_guard lock(callbacks_mutex_);
    std::swap(event_callback_, callback);
    previous = std::move(callback);
  }
  // With no event callback the reader sleeps without a time limit, so a new one would go unserved
  // until data came.
  if (IsOpen())
    wake_.Signal();  // the reader starts or stops looking at the lines
  return previous;
}

void SerialPort::Read(std::stop_token stop) {
  std::vector<uint8_t> block(kMaxBlock);
  LineSnapshot last = LookAtLines();
  for (;;) {
    // Checked before every wait: a wake-up cleared below may have been the
    // stop's own.
    if (stop.stop_requested()) return;
    bool watching;
    {
      std::lock_guard lock(callbacks_mutex_);
      watching = has_lines_ && event_callback_ != nullptr;
    }
    pollfd fds[2] = {{tty_.Fd(), POLLIN, 0}, {wake_.Fd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, watching ? 10 : -1);
    if (stop.stop_requested()) return;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents & POLLIN) {
      wake_.Clear();
      last = LookAtLines();  // changes before the callback came are not news
    }
    // A hang-up comes with POLLIN and nothing to read: what did arrive is
    // delivered first, then the reader ends instead of polling again.
    if ((fds[0].revents & POLLIN) && !DrainInput(block.data())) {
      ReportHangUp();
      return;
    }
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      ReportHangUp();
      return;
    }
    if (watching) WatchLines(last);
  }
}

bool SerialPort::DrainInput(uint8_t* block) {
  for (;;) {
    int queued = 0;
    // If the count is not available, a full block is requested and the read itself tells whether
    // anything is there.
    if (tty_.BytesQueued(queued) != 0) queued = static_cast<int>(kMaxBlock);
    if (queued <= 0) return true;
    while (queued > 0) {
      // With 2500 bytes queued and full reads, the blocks are 1024, 1024 and 452 bytes; the outer
      // loop then asks again for bytes that came meanwhile.
      const size_t want =
          std::min<size_t>(static_cast<size_t>(queued), kMaxBlock);
      const ssize_t got = tty_.Read(block, want);
      if (got < 0) return false;
      // Also the way out when the count is unavailable, as queued is then set to kMaxBlock on each
      // round.
      if (got == 0) return true;  // nothing after all
      {
        std::lock_guard lock(callbacks_mutex_);
        if (data_callback_)
          data_callback_(
              std::span<const uint8_t>(block, static_cast<size_t>(got)));
      }
      queued -= static_cast<int>(got);
    }
  }
}

void SerialPort::SetHangUpCallback(HangUpCallback callback) {
  std::lock_guard lock(callbacks_mutex_);
  hang_up_callback_ = std::move(callback);
}

bool SerialPort::HungUp() const {
  std::lock_guard lock(callbacks_mutex_);
  return hung_up_;
}

void SerialPort::ReportHangUp() {
  std::lock_guard lock(callbacks_mutex_);
  hung_up_ = true;
  if (hang_up_callback_) hang_up_callback_();
}

LineSnapshot SerialPort::LookAtLines() const {
  LineSnapshot now;
  // An empty snapshot makes LineEventsBetween report nothing; below, a failed read leaves just its
  // own part empty.
  if (!has_lines_) return now;
  uint32_t status = 0;
  if (tty_.ReadModemStatus(status) == 0) now.status = status;
  LineErrorCounts counts;
  if (tty_.ReadErrorCounts(counts) == 0) now.errors = counts;
  return now;
}

void SerialPort::WatchLines(LineSnapshot& last) {
  LineSnapshot now = LookAtLines();
  const std::vector<LineEvent> events = LineEventsBetween(last, now);
  // Moved forward before delivery, so a change is reported once even if no callback is left to
  // take it.
  last = now;
  std::lock_guard lock(callbacks_mutex_);
  for (const LineEvent& e : events) {
    // A line-error event carries error bits, not a status word, and must not overwrite the stored
    // status.
    if (e.mask != kEventLineError) modem_status_ = e.value;
    // Checked again under the lock, since the callback may have been removed after the reader
    // decided to watch.
    if (event_callback_) event_callback_(e.mask, e.value);
  }
}

}  // namespace bw
