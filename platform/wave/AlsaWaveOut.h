// AlsaWaveOut: a playback device of ALSA (a card, or PipeWire/PulseAudio
// through the "default" and "pulse" devices).
//
// A playback thread of its own writes the queued buffers to ALSA in order
// and posts each buffer's MM_WOM_DONE once ALSA has taken all of it. With
// mapping allowed, a card that cannot run the asked rate opens at the
// nearest rate it can (ALSA's own resampling is turned off), and Format()
// says which.
//
// Reset is bounded: ALSA is written without blocking, and the playback
// thread waits for room at most kAlsaWaitMs at a time, looking at Reset's
// request (and Stop) after each wait, so the buffer it holds comes back
// within about that time and the rest of it is dropped. Should ALSA itself
// still hold the thread after kResetLimitMs (a stalled device or plugin),
// Reset returns anyway; every buffer then comes back, still in order, as
// soon as ALSA lets go, and buffers written meanwhile come back unplayed.
//
// Threads: the public methods on the main thread; the playback thread
// touches only the PCM handle and queue_ (under mutex_).
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/wave/AlsaParams.h"
#include "platform/wave/FlushHandshake.h"
#include "platform/wave/WaveOutDevice.h"

namespace bw {

class AlsaWaveOut final : public WaveOutDevice {
 public:
  static constexpr int kAlsaWaitMs = 20;
  static constexpr int kResetLimitMs = 100;

  explicit AlsaWaveOut(std::string pcm_name) : name_(std::move(pcm_name)) {}
  ~AlsaWaveOut() override { Close(); }

  Status Open(const WaveFormat& format, bool allow_mapping,
              MessageLoop& loop) override;
  WaveFormat Format() const override { return format_; }
  Status Write(std::span<const std::byte> data, intptr_t user) override;
  void Reset() override;
  void Close() override;
  bool IsOpen() const override { return pcm_ != nullptr; }

 private:
  struct Buffer {
    std::vector<std::byte> bytes;
    intptr_t user;
  };
  void Play(std::stop_token stop);
  // Writes one buffer; stops early for Stop or Reset's request.
  void PlayBuffer(const Buffer& buffer, std::stop_token stop);
  // Posts MM_WOM_DONE for every queued buffer and drops what ALSA holds.
  // REQUIRES: mutex_ held, no buffer inside the playback thread.
  void FlushLocked();

  std::string name_;
  WaveFormat format_;
  MessageLoop* loop_ = nullptr;
  AlsaPcm pcm_;  // used by the playback thread while it runs

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<Buffer> queue_;  // guarded by mutex_
  FlushHandshake flush_;      // the buffer being played; guarded by mutex_
  std::jthread player_;       // last: joined before the members above go
};

}  // namespace bw
