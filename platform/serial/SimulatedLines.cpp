#include "platform/serial/SimulatedLines.h"

#include <condition_variable>
#include <mutex>

namespace bw {

namespace {

class SimulatedLines final : public ModemLines {
 public:
  explicit SimulatedLines(std::shared_ptr<SimulatedLineState> state)
      : state_(std::move(state)) {}

  bool SetLine(OutputLine, bool) override { return true; }
  std::optional<uint32_t> ReadStatus() override { return state_->Status(); }
  bool WaitForChange(std::stop_token stop) override {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, stop, [] { return false; });
    return false;
  }

 private:
  std::shared_ptr<SimulatedLineState> state_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
};

}  // namespace

LineOpener SimulatedLineState::Opener(
    std::shared_ptr<SimulatedLineState> state) {
  return [state](const std::string&) -> Result<std::unique_ptr<ModemLines>> {
    return std::unique_ptr<ModemLines>(std::make_unique<SimulatedLines>(state));
  };
}

}  // namespace bw
