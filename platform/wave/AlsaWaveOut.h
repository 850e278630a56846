// AlsaWaveOut: a playback device of ALSA (a card, or PipeWire/PulseAudio
// through the "default" and "pulse" devices).
//
// A playback thread of its own writes the queued buffers to ALSA in order
// and posts each buffer's MM_WOM_DONE once ALSA has taken all of it. With
// mapping allowed, a card that cannot run the asked rate opens at the
// nearest rate it can (ALSA's own resampling is turned off), and Format()
// says which.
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

#include "platform/wave/WaveOutDevice.h"

typedef struct _snd_pcm snd_pcm_t;

namespace bw {

class AlsaWaveOut final : public WaveOutDevice {
 public:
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
  // Posts MM_WOM_DONE for every queued buffer. REQUIRES: mutex_ held.
  void ReturnQueuedLocked();

  std::string name_;
  WaveFormat format_;
  MessageLoop* loop_ = nullptr;
  snd_pcm_t* pcm_ = nullptr;  // used by the playback thread while it runs

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<Buffer> queue_;  // guarded by mutex_
  bool playing_ = false;      // a buffer is inside snd_pcm_writei; guarded
  bool flush_ = false;        // Reset asked for the queue back; guarded
  std::condition_variable flushed_;
  std::jthread player_;  // last: joined before the members above go
};

}  // namespace bw
