#include "platform/wave/AlsaWaveOut.h"

#include <alsa/asoundlib.h>

#include "platform/MessageIds.h"
#include "platform/MessageLoop.h"
#include "platform/wave/AlsaParams.h"

namespace bw {

Status AlsaWaveOut::Open(const WaveFormat& format, bool allow_mapping,
                         MessageLoop& loop) {
  if (IsOpen()) return Status::Failure("kWaveDeviceAlreadyOpen");
  snd_pcm_t* pcm = nullptr;
  int err = OpenAlsaPcm(&pcm, name_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (err < 0) return Status::Failure("kAlsaError", name_, snd_strerror(err));
  Result<WaveFormat> actual = ConfigurePcm(pcm, format, allow_mapping);
  if (!actual.IsOk()) {
    snd_pcm_close(pcm);
    return actual.Error();
  }
  pcm_ = pcm;
  format_ = *actual;
  loop_ = &loop;
  flush_ = false;
  player_ = std::jthread([this](std::stop_token stop) { Play(stop); });
  return Status::Ok();
}

Status AlsaWaveOut::Write(std::span<const std::byte> data, intptr_t user) {
  if (!IsOpen()) return Status::Failure("kWaveDeviceNotOpen");
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::vector<std::byte>(data.begin(), data.end()), user});
  }
  wake_.notify_all();
  return Status::Ok();
}

void AlsaWaveOut::ReturnQueuedLocked() {
  for (const Buffer& b : queue_) loop_->Post(MM_WOM_DONE, 0, b.user);
  queue_.clear();
}

void AlsaWaveOut::Reset() {
  if (!IsOpen()) return;
  std::unique_lock lock(mutex_);
  if (!playing_) {  // nothing inside ALSA: the queue returns as it is
    ReturnQueuedLocked();
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
    return;
  }
  // The buffer inside ALSA returns first, then the rest: in order.
  flush_ = true;
  flushed_.wait(lock, [this] { return !flush_; });
}

void AlsaWaveOut::Close() {
  if (!IsOpen()) return;
  Reset();
  player_.request_stop();
  wake_.notify_all();
  if (player_.joinable()) player_.join();
  snd_pcm_drop(pcm_);
  snd_pcm_close(pcm_);
  pcm_ = nullptr;
}

void AlsaWaveOut::Play(std::stop_token stop) {
  const int frame_bytes = format_.block_align;
  for (;;) {
    Buffer buffer;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, stop, [this] { return !queue_.empty(); });
      if (stop.stop_requested()) return;
      buffer = std::move(queue_.front());
      queue_.pop_front();
      playing_ = true;
    }
    const auto* data = reinterpret_cast<const char*>(buffer.bytes.data());
    snd_pcm_uframes_t left = buffer.bytes.size() / frame_bytes;
    while (left > 0 && !stop.stop_requested()) {
      snd_pcm_sframes_t n = snd_pcm_writei(pcm_, data, left);
      if (n < 0) {
        if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) break;
        continue;
      }
      data += n * frame_bytes;
      left -= static_cast<snd_pcm_uframes_t>(n);
    }
    std::lock_guard lock(mutex_);
    playing_ = false;
    loop_->Post(MM_WOM_DONE, 0, buffer.user);
    if (flush_) {
      ReturnQueuedLocked();
      snd_pcm_drop(pcm_);
      snd_pcm_prepare(pcm_);
      flush_ = false;
      flushed_.notify_all();
    }
  }
}

}  // namespace bw
