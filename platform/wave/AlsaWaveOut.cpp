#include "platform/wave/AlsaWaveOut.h"

#include <alsa/asoundlib.h>

#include "platform/MessageIds.h"
#include "platform/MessageLoop.h"
#include "platform/wave/AlsaParams.h"

namespace bw {

Status AlsaWaveOut::Open(const WaveFormat& format, bool allow_mapping,
                         MessageLoop& loop) {
  if (IsOpen()) return Status::Failure("kWaveDeviceAlreadyOpen");
  AlsaPcm pcm;
  int err = OpenAlsaPcm(pcm, name_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (err < 0) return Status::Failure("kAlsaError", name_, snd_strerror(err));
  Result<WaveFormat> actual = ConfigurePcm(pcm.get(), format, allow_mapping);
  if (!actual.IsOk()) return actual.Error();
  // Never blocked inside ALSA: Play waits for room itself (see Reset).
  if ((err = snd_pcm_nonblock(pcm.get(), 1)) < 0) {
    return Status::Failure("kAlsaError", name_, snd_strerror(err));
  }
  pcm_ = std::move(pcm);
  format_ = *actual;
  loop_ = &loop;
  player_ = std::jthread([this](std::stop_token stop) { Play(stop); });
  return Status::Ok();
}

Status AlsaWaveOut::Write(std::span<const std::byte> data, intptr_t user) {
  if (!IsOpen()) return Status::Failure("kWaveDeviceNotOpen");
  {
    std::lock_guard lock(mutex_);
    // The bytes are copied, so the caller may reuse its memory as soon as Write returns.
    queue_.push_back({std::vector<std::byte>(data.begin(), data.end()), user});
  }
  wake_.notify_all();
  return Status::Ok();
}

void AlsaWaveOut::FlushLocked() {
  for (const Buffer& b : queue_) loop_->Post(MM_WOM_DONE, 0, b.user);
  queue_.clear();
  snd_pcm_drop(pcm_.get());
  snd_pcm_prepare(pcm_.get());
}

void AlsaWaveOut::Reset() {
  if (!IsOpen()) return;
  std::unique_lock lock(mutex_);
  flush_.FlushWithin(lock, std::chrono::milliseconds(kResetLimitMs),
                     [this] { FlushLocked(); });
}

void AlsaWaveOut::Close() {
  if (!IsOpen()) return;
  Reset();
  player_.request_stop();
  wake_.notify_all();
  if (player_.joinable()) player_.join();
  snd_pcm_drop(pcm_.get());
  pcm_.reset();
}

void AlsaWaveOut::Play(std::stop_token stop) {
  for (;;) {
    Buffer buffer;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, stop, [this] { return !queue_.empty(); });
      if (stop.stop_requested()) return;
      buffer = std::move(queue_.front());
      queue_.pop_front();
      flush_.Take();
    }
    PlayBuffer(buffer, stop);
    std::lock_guard lock(mutex_);
    loop_->Post(MM_WOM_DONE, 0, buffer.user);
    flush_.Release([this] { FlushLocked(); });
  }
}

void AlsaWaveOut::PlayBuffer(const Buffer& buffer, std::stop_token stop) {
  const int frame_bytes = format_.block_align;
  const auto* data = reinterpret_cast<const char*>(buffer.bytes.data());
  snd_pcm_uframes_t left = buffer.bytes.size() / frame_bytes;
  while (left > 0 && !stop.stop_requested()) {
    const snd_pcm_sframes_t n = snd_pcm_writei(pcm_.get(), data, left);
    if (n == -EAGAIN) {  // no room yet: wait a little, then look again
      const int ready = snd_pcm_wait(pcm_.get(), kAlsaWaitMs);
      if (ready < 0 && snd_pcm_recover(pcm_.get(), ready, 1) < 0) return;
      std::lock_guard lock(mutex_);
      if (flush_.Requested()) return;  // the rest is dropped anyway
      continue;
    }
    if (n < 0) {
      if (snd_pcm_recover(pcm_.get(), static_cast<int>(n), 1) < 0) return;
      continue;
    }
    data += n * frame_bytes;
    left -= static_cast<snd_pcm_uframes_t>(n);
  }
}

}  // namespace bw
