#include "platform/wave/PacedWaveOut.h"

#include "platform/MessageIds.h"
#include "platform/MessageLoop.h"

namespace bw {

PacedWaveOut::~PacedWaveOut() = default;  // derived classes close

Status PacedWaveOut::Open(const WaveFormat& format, bool /*allow_mapping*/,
                          MessageLoop& loop) {
  if (IsOpen()) return Status::Failure("kWaveDeviceAlreadyOpen");
  if (!format.IsPcm() || format.block_align == 0 ||
      format.samples_per_sec == 0) {
    return Status::Failure("kWaveFormatNotSupported");
  }
  Status opened = OpenSink(format);
  if (!opened.IsOk()) return opened;
  loop_ = &loop;
  format_ = format;
  frames_since_epoch_ = 0;
  return Status::Ok();
}

Status PacedWaveOut::Write(std::span<const std::byte> data, intptr_t user) {
  if (!IsOpen()) return Status::Failure("kWaveDeviceNotOpen");
  // Audio plays back to back while buffers keep coming; after a gap the
  // next buffer starts now.
  const uint32_t now = loop_->Tick();
  const uint64_t frames = data.size() / format_.block_align;
  uint64_t end_ms = frames_since_epoch_ * 1000 / format_.samples_per_sec;
  if (queue_->users.empty() && now - epoch_tick_ > end_ms) {
    epoch_tick_ = now;
    frames_since_epoch_ = 0;
  }
  frames_since_epoch_ += frames;
  end_ms = frames_since_epoch_ * 1000 / format_.samples_per_sec;
  const uint32_t delay = static_cast<uint32_t>(
      std::max<int64_t>(0, static_cast<int64_t>(epoch_tick_ + end_ms - now)));

  Consume(data);
  queue_->users.push_back(user);
  std::weak_ptr<Queue> weak = queue_;
  MessageLoop* loop = loop_;
  const uint64_t generation = queue_->generation;
  loop_->PostDelayed(delay, [weak, loop, generation] {
    auto queue = weak.lock();
    if (!queue || queue->generation != generation || queue->users.empty())
      return;
    const intptr_t done = queue->users.front();
    queue->users.pop_front();
    loop->Post(MM_WOM_DONE, 0, done);
  });
  return Status::Ok();
}

void PacedWaveOut::ReturnAll() {
  // Without this, a call left from before would pop a buffer written later and report it too
  // early.
  ++queue_->generation;
  while (!queue_->users.empty()) {
    loop_->Post(MM_WOM_DONE, 0, queue_->users.front());
    queue_->users.pop_front();
  }
  frames_since_epoch_ = 0;
  epoch_tick_ = loop_->Tick();
}

void PacedWaveOut::Reset() {
  if (IsOpen()) ReturnAll();
}

void PacedWaveOut::Close() {
  if (!IsOpen()) return;
  ReturnAll();
  CloseSink();
  loop_ = nullptr;
}

}  // namespace bw
