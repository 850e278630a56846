#include "platform/wave/AlsaWaveIn.h"

#include <alsa/asoundlib.h>

#include <algorithm>

#include "platform/MessageIds.h"
#include "platform/MessageLoop.h"
#include "platform/wave/AlsaParams.h"

namespace bw {

Status AlsaWaveIn::Open(const WaveFormat& format, bool allow_mapping,
                        MessageLoop& loop) {
  if (IsOpen()) return Status::Failure("kWaveDeviceAlreadyOpen");
  AlsaPcm pcm;
  int err = OpenAlsaPcm(pcm, name_.c_str(), SND_PCM_STREAM_CAPTURE, 0);
  if (err < 0) return Status::Failure("kAlsaError", name_, snd_strerror(err));
  Result<WaveFormat> actual = ConfigurePcm(pcm.get(), format, allow_mapping);
  snd_pcm_uframes_t buffer_frames = 0, period_frames = 0;
  if (actual.IsOk() && (err = snd_pcm_get_params(pcm.get(), &buffer_frames,
                                                 &period_frames)) < 0) {
    actual = Status::Failure("kAlsaError", name_, snd_strerror(err));
  }
  if (!actual.IsOk()) return actual.Error();
  pcm_ = std::move(pcm);
  format_ = *actual;
  period_frames_ = std::max<snd_pcm_uframes_t>(1, period_frames);
  loop_ = &loop;
  {
    std::lock_guard lock(mutex_);
    queued_.clear();
    returned_.clear();
    running_ = false;
  }
  recorder_ = std::jthread([this](std::stop_token stop) { Record(stop); });
  return Status::Ok();
}

Status AlsaWaveIn::AddBuffer(WaveInBuffer&& buffer) {
  // Checked before anything is moved, so a refused buffer stays with the caller.
  if (!IsOpen()) return Status::Failure("kWaveDeviceNotOpen");
  {
    std::lock_guard lock(mutex_);
    buffer.recorded = 0;
    queued_.push_back(std::move(buffer));
  }
  wake_.notify_all();
  return Status::Ok();
}

Status AlsaWaveIn::Start() {
  if (!IsOpen()) return Status::Failure("kWaveDeviceNotOpen");
  {
    std::lock_guard lock(mutex_);
    running_ = true;
  }
  wake_.notify_all();
  return Status::Ok();
}

void AlsaWaveIn::ReturnLocked(WaveInBuffer&& buffer) {
  const intptr_t user = buffer.user;
  // Queued before the message is posted, so the handler of MM_WIM_DATA finds its buffer waiting.
  returned_.push_back(std::move(buffer));
  loop_->Post(MM_WIM_DATA, 0, user);
}

void AlsaWaveIn::FlushLocked() {
  while (!queued_.empty()) {
    queued_.front().recorded = 0;
    ReturnLocked(std::move(queued_.front()));
    queued_.pop_front();
  }
  running_ = false;
  snd_pcm_drop(pcm_.get());
  snd_pcm_prepare(pcm_.get());
}

void AlsaWaveIn::Reset() {
  if (!IsOpen()) return;
  std::unique_lock lock(mutex_);
  flush_.Flush(lock, [this] { FlushLocked(); });
}

void AlsaWaveIn::Close() {
  if (!IsOpen()) return;
  Reset();
  recorder_.request_stop();
  wake_.notify_all();
  if (recorder_.joinable()) recorder_.join();
  pcm_.reset();
}

bool AlsaWaveIn::TakeReturned(WaveInBuffer& out) {
  std::lock_guard lock(mutex_);
  if (returned_.empty()) return false;
  out = std::move(returned_.front());
  returned_.pop_front();
  return true;
}

bool AlsaWaveIn::Fill(WaveInBuffer& buffer, std::stop_token stop) {
  const int frame_bytes = format_.block_align;
  char* data = reinterpret_cast<char*>(buffer.data.data());
  const snd_pcm_uframes_t capacity = buffer.data.size() / frame_bytes;
  snd_pcm_uframes_t got = 0;
  bool healthy = true;
  while (got < capacity && !stop.stop_requested()) {
    {
      std::lock_guard lock(mutex_);
      if (flush_.Requested()) break;
    }
    const snd_pcm_sframes_t n = snd_pcm_readi(
        pcm_.get(), data + got * frame_bytes,
        std::min<snd_pcm_uframes_t>(capacity - got, period_frames_));
    if (n < 0) {
      if (snd_pcm_recover(pcm_.get(), static_cast<int>(n), 1) < 0) {
        healthy = false;
        break;
      }
      continue;
    }
    got += static_cast<snd_pcm_uframes_t>(n);
  }
  buffer.recorded = static_cast<int>(got) * frame_bytes;
  return healthy;
}

void AlsaWaveIn::Record(std::stop_token stop) {
  for (;;) {
    WaveInBuffer buffer;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, stop, [this] { return running_ && !queued_.empty(); });
      if (stop.stop_requested()) return;
      buffer = std::move(queued_.front());
      queued_.pop_front();
      flush_.Take();
    }
    const bool healthy = Fill(buffer, stop);
    std::lock_guard lock(mutex_);
    ReturnLocked(std::move(buffer));
    if (!healthy) running_ = false;  // until the owner starts again
    flush_.Release([this] { FlushLocked(); });
  }
}

}  // namespace bw
