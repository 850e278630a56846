#include "platform/wave/PacedWaveIn.h"

#include <algorithm>

#include "platform/MessageIds.h"
#include "platform/MessageLoop.h"

namespace bw {

PacedWaveIn::~PacedWaveIn() = default;  // derived classes close

Status PacedWaveIn::Open(const WaveFormat& format, bool allow_mapping,
                         MessageLoop& loop) {
  if (IsOpen()) return Status::Failure("kWaveDeviceAlreadyOpen");
  if (!format.IsPcm() || format.bits_per_sample != 16 || format.channels == 0 ||
      format.samples_per_sec == 0) {
    return Status::Failure("kWaveFormatNotSupported");
  }
  Result<WaveFormat> opened = OpenSource(format, allow_mapping);
  if (!opened.IsOk()) return opened.Error();
  // Keep the format the source delivers, since the timing and frame sizes below depend on it.
  // Setting loop_ only now leaves the device closed when OpenSource fails.
  format_ = *opened;
  loop_ = &loop;
  queued_.clear();
  returned_.clear();
  running_ = scheduled_ = false;
  frames_since_epoch_ = 0;
  return Status::Ok();
}

Status PacedWaveIn::AddBuffer(WaveInBuffer&& buffer) {
  if (!IsOpen()) return Status::Failure("kWaveDeviceNotOpen");
  // Reset returns untouched buffers with this zero, which tells the owner they are empty.
  buffer.recorded = 0;
  queued_.push_back(std::move(buffer));
  ScheduleHead();
  return Status::Ok();
}

Status PacedWaveIn::Start() {
  if (!IsOpen()) return Status::Failure("kWaveDeviceNotOpen");
  if (running_) return Status::Ok();
  running_ = true;
  epoch_tick_ = loop_->Tick();
  frames_since_epoch_ = 0;
  ScheduleHead();
  return Status::Ok();
}

int PacedWaveIn::FramesOf(const WaveInBuffer& buffer) const {
  return static_cast<int>(buffer.data.size() / format_.block_align);
}

uint32_t PacedWaveIn::MsOfFrames(uint64_t frames) const {
  return static_cast<uint32_t>(frames * 1000 / format_.samples_per_sec);
}

void PacedWaveIn::ScheduleHead() {
  if (!running_ || scheduled_ || queued_.empty()) return;
  const uint32_t now = loop_->Tick();
  if (now - epoch_tick_ > MsOfFrames(frames_since_epoch_)) {
    epoch_tick_ = now;  // late: this buffer begins now
    frames_since_epoch_ = 0;
  }
  const uint32_t due =
      epoch_tick_ + MsOfFrames(frames_since_epoch_ + FramesOf(queued_.front()));
  const uint32_t delay = static_cast<uint32_t>(
      std::max<int32_t>(0, static_cast<int32_t>(due - now)));
  scheduled_ = true;
  std::weak_ptr<int> token = token_;
  loop_->PostDelayed(delay, [this, token] {
    if (token.lock()) CompleteHead();
  });
}

void PacedWaveIn::CompleteHead() {
  scheduled_ = false;
  if (queued_.empty()) return;
  WaveInBuffer buffer = std::move(queued_.front());
  queued_.pop_front();
  const int frames = FramesOf(buffer);
  buffer.recorded = frames * format_.block_align;
  Produce(std::span(buffer.data.data(), static_cast<size_t>(buffer.recorded)));
  frames_since_epoch_ += frames;
  Return(std::move(buffer));
  ScheduleHead();
}

void PacedWaveIn::Return(WaveInBuffer&& buffer) {
  const intptr_t user = buffer.user;
  returned_.push_back(std::move(buffer));
  loop_->Post(MM_WIM_DATA, 0, user);
}

void PacedWaveIn::Reset() {
  if (!IsOpen()) return;
  token_ = std::make_shared<int>(0);  // the scheduled completion is void
  scheduled_ = false;
  if (running_ && !queued_.empty()) {
    // The head buffer holds what would have been recorded into it so far.
    const uint64_t elapsed_frames =
        static_cast<uint64_t>(loop_->Tick() - epoch_tick_) *
        format_.samples_per_sec / 1000;
    WaveInBuffer& head = queued_.front();
    const uint64_t frames =
        std::clamp<uint64_t>(elapsed_frames > frames_since_epoch_
                                 ? elapsed_frames - frames_since_epoch_
                                 : 0,
                             0, static_cast<uint64_t>(FramesOf(head)));
    head.recorded = static_cast<int>(frames) * format_.block_align;
    Produce(std::span(head.data.data(), static_cast<size_t>(head.recorded)));
  }
  running_ = false;
  while (!queued_.empty()) {
    Return(std::move(queued_.front()));
    queued_.pop_front();
  }
}

void PacedWaveIn::Close() {
  if (!IsOpen()) return;
  // Must come before CloseSource, because Reset may still call Produce, and before loop_ is
  // cleared, because it posts messages.
  Reset();
  CloseSource();
  loop_ = nullptr;
}

bool PacedWaveIn::TakeReturned(WaveInBuffer& out) {
  if (returned_.empty()) return false;
  out = std::move(returned_.front());
  returned_.pop_front();
  return true;
}

}  // namespace bw
