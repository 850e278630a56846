#include "platform/serial/TtyModemLines.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/serial/InterruptibleCall.h"
#include "platform/serial/TtyPort.h"

namespace bw {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);

// These two errors mean that the device lacks the call. Another error leaves readable_ true, so
// polling goes on trying.
bool Unsupported(int error) { return error == ENOTTY || error == EINVAL; }

class TtyModemLines final : public ModemLines {
 public:
  explicit TtyModemLines(TtyPort tty) : tty_(std::move(tty)) {
    uint32_t status = 0;
    const int error = tty_.ReadModemStatus(status);
    readable_ = !Unsupported(error);
    last_ = status;
    wait_in_kernel_ = readable_ && InterruptibleCall::Available();
  }

  bool SetLine(OutputLine line, bool on) override {
    return tty_.SetLine(line, on) == 0;
  }

  std::optional<uint32_t> ReadStatus() override {
    uint32_t status = 0;
    if (tty_.ReadModemStatus(status) != 0) return std::nullopt;
    return status;
  }

  bool WaitForChange(std::stop_token stop) override {
    // Available() again each time: the signal may have been taken over.
    while (wait_in_kernel_ && InterruptibleCall::Available()) {
      const int result = InterruptibleCall::Run(stop, [this] {
        const int error = tty_.WaitForLineChange();
        errno = error;
        return error == 0 ? 0 : -1;
      });
      if (stop.stop_requested()) return false;
      if (result == 0) {
        Remember();
        return true;
      }
      if (errno == EINTR) {
        // Another signal: a change between two waits would go unseen.
        if (Remember()) return true;
        continue;
      }
      wait_in_kernel_ = false;  // no such call, or the device is gone
    }
    std::mutex mutex;
    std::condition_variable_any tick;
    std::unique_lock lock(mutex);
    for (;;) {
      if (!readable_) {
        tick.wait(lock, stop, [] { return false; });
      } else {
        tick.wait_for(lock, stop, kPollInterval, [] { return false; });
      }
      if (stop.stop_requested()) return false;
      if (Remember()) return true;
    }
  }

 private:
  // Reads the status; true when it differs from the last one remembered.
  bool Remember() {
    // A failed read counts as no change and keeps the old baseline.
    std::optional<uint32_t> status = ReadStatus();
    if (!status || *status == last_) return false;
    last_ = *status;
    return true;
  }

  TtyPort tty_;
  bool readable_ = false;        // the device has a modem-status word
  bool wait_in_kernel_ = false;  // monitor thread only
  uint32_t last_ = 0;            // monitor thread only
};

}  // namespace

Result<std::unique_ptr<ModemLines>> OpenTtyModemLines(const std::string& path) {
  TtyPort tty;
  if (const int error = tty.Open(path); error != 0) {
    return Status::Failure("kCannotOpenPort", path, std::strerror(error));
  }
  (void)tty.ConfigureControlLines();
  return std::unique_ptr<ModemLines>(
      std::make_unique<TtyModemLines>(std::move(tty)));
}

}  // namespace bw
