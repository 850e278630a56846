#include "audio/QueuedSource.h"

namespace bw {

QueuedSource::~QueuedSource() {
  Stop();            // the feeder still writes its end mark to the target
  channel_.reset();  // so Clear resets no channel
  Clear();
}

void QueuedSource::Append(std::span<const std::byte> block) {
  std::lock_guard lock(mutex_);
  blocks_.emplace_back(block.begin(), block.end());
}

void QueuedSource::Start(OutputMixer& mixer, int channel) {
  Stop();  // the old feeder is gone before the target changes
  channel_ = std::make_unique<MixerChannel>(mixer, channel);
  feeder_.Start(channel_.get(), [this] { Feed(); });
}

void QueuedSource::Clear() {
  {
    std::lock_guard lock(mutex_);
    blocks_.clear();
  }
  if (channel_) channel_->Reset();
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

void QueuedSource::Feed() {
  for (std::vector<std::byte> block; TakeHead(block);) {
    if (!feeder_.Write(std::span<const std::byte>(block), false)) return;
  }
}

}  // namespace bw
