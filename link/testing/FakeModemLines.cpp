#include "link/testing/FakeModemLines.h"

#include <chrono>

namespace bw {

class FakeModemLines final : public ModemLines {
 public:
  explicit FakeModemLines(FakeLineState* state) : state_(state) {
    std::lock_guard lock(state_->mutex_);
    ++state_->open_count_;
    // Changes made before the open are not reported: opened at count 3, the first wait ends at 4.
    seen_ = state_->changes_;
  }
  ~FakeModemLines() override {
    std::lock_guard lock(state_->mutex_);
    --state_->open_count_;
  }

  bool SetLine(OutputLine line, bool on) override {
    std::lock_guard lock(state_->mutex_);
    // A refused write is not recorded, so Writes() lists only those that succeeded.
    if (state_->refuse_writes_) return false;
    state_->writes_.push_back({line, on});
    return true;
  }

  std::optional<uint32_t> ReadStatus() override {
    std::optional<uint32_t> status;
    {
      std::lock_guard lock(state_->mutex_);
      // Refused reads count too, so a test can wait until a failure has been met.
      ++state_->status_reads_;
      if (!state_->refuse_status_) status = state_->status_;
    }
    state_->changed_.notify_all();
    return status;
  }

  bool WaitForChange(std::stop_token stop) override {
    std::unique_lock lock(state_->mutex_);
    // A stop request ends the wait, but a change still pending at that moment is reported first;
    // false means stopped with nothing left to report.
    if (!state_->changed_.wait(lock, stop,
                               [&] { return state_->changes_ != seen_; })) {
      return false;
    }
    ++seen_;  // one report per change, as the kernel's counters give
    return true;
  }

 private:
  FakeLineState* state_;  // not owned; the test keeps it beside the ports
  uint64_t seen_ = 0;     // monitor thread, under the state's lock
};

void FakeLineState::SetStatus(uint32_t status) {
  {
    std::lock_guard lock(mutex_);
    status_ = status;
    ++changes_;
  }
  changed_.notify_all();
}

void FakeLineState::Pulse() {
  {
    std::lock_guard lock(mutex_);
    // The status stays as it was, so a monitor wakes and reads the old value.
    ++changes_;
  }
  changed_.notify_all();
}

void FakeLineState::RefuseWrites(bool refuse) {
  std::lock_guard lock(mutex_);
  refuse_writes_ = refuse;
}

void FakeLineState::RefuseStatus(bool refuse) {
  std::lock_guard lock(mutex_);
  refuse_status_ = refuse;
}

bool FakeLineState::WaitForStatusReads(uint64_t count) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(5),
                           [&] { return status_reads_ >= count; });
}

std::vector<LineWrite> FakeLineState::Writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

void FakeLineState::ClearWrites() {
  std::lock_guard lock(mutex_);
  writes_.clear();
}

std::vector<std::string> FakeLineState::Opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

bool FakeLineState::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_count_ > 0;
}

void FakeLineState::MarkInUse(const std::string& path) {
  std::lock_guard lock(mutex_);
  in_use_.insert(path);
}

LineOpener FakeLineState::Opener() {
  return [this](
             const std::string& path) -> Result<std::unique_ptr<ModemLines>> {
    {
      std::lock_guard lock(mutex_);
      if (in_use_.count(path)) {
        return Status::Failure("kCannotOpenPort", path,
                               "Device or resource busy");
      }
      opened_.push_back(path);
    }
    // The lock must be released by now, because the constructor of the lines takes the same mutex.
    return std::unique_ptr<ModemLines>(std::make_unique<FakeModemLines>(this));
  };
}

}  // namespace bw
