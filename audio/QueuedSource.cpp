#include "audio/QueuedSource.h"

#include "audio/OutputMixer.h"
#include "platform/MessageLoop.h"

namespace bw {

namespace {
constexpr uint32_t kRetryMs = 50;
}

QueuedSource::~QueuedSource() {
  Stop();            // the feeder still writes its end mark to the target
  mixer_ = nullptr;  // so Clear resets no channel
  Clear();
}

void QueuedSource::Append(std::span<const std::byte> block) {
  std::lock_guard lock(mutex_);
  blocks_.emplace_back(block.begin(), block.end());
}

void QueuedSource::Start(OutputMixer& mixer, int channel) {
  Stop();  // the old feeder is gone before the target changes
  mixer_ = &mixer;
  channel_ = channel;
  feeder_ = loop_.StartThread([this](std::stop_token stop) { Feed(stop); });
}

void QueuedSource::Stop() {
  feeder_.request_stop();
  if (feeder_.joinable()) feeder_.join();
}

void QueuedSource::Clear() {
  {
    std::lock_guard lock(mutex_);
    blocks_.clear();
  }
  if (mixer_) mixer_->ResetChannel(channel_);
}

size_t QueuedSource::QueuedBytes() {
  std::lock_guard lock(mutex_);
  size_t total = 0;
  for (const auto& b : blocks_) total += b.size();
  return total;
}

bool QueuedSource::TakeHead(std::vector<std::byte>& block) {
  std::lock_guard lock(mutex_);
  if (blocks_.empty()) return false;
  block = std::move(blocks_.front());
  blocks_.pop_front();
  return true;
}

void QueuedSource::Feed(std::stop_token stop) {
  bool stopped = false;
  for (std::vector<std::byte> block; !stopped && TakeHead(block);) {
    std::span<const std::byte> rest(block);
    while (!rest.empty()) {
      const int taken =
          mixer_->Write(channel_, false, rest.data(),
                        static_cast<int>(rest.size()), false, false);
      if (taken < 0) break;  // abandon this block
      rest = rest.subspan(static_cast<size_t>(taken));
      if (taken > 0) continue;
      if (!loop_.WaitFor(stop, kRetryMs)) {  // full: wait, unless stopped
        stopped = true;
        break;
      }
    }
  }
  // Always, also when stopped: the mixer then reports the channel done.
  mixer_->Write(channel_, false, nullptr, 0, true, false);
}

}  // namespace bw
