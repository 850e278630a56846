// AlsaWaveIn: a capture device of ALSA (a card, or PipeWire/PulseAudio
// through the "default" and "pulse" devices).
//
// A recording thread of its own takes the queued buffers in order, reads
// ALSA into each until it is full (a period of about 20 ms at a time), and
// moves it to the returned queue, posting its MM_WIM_DATA. With mapping
// allowed, a card that cannot record the asked rate opens at the nearest
// rate it can (ALSA's own resampling is off), and Format() says which. An
// overrun (no buffer queued in time) loses that audio and recording goes
// on; an error ALSA cannot recover from (the card went away) stops
// recording until the next Start.
//
// Threads: the public methods on the main thread; the recording thread
// touches only the PCM handle, the buffer it fills, and the queues (under
// mutex_). Reset waits for the thread to hand back the buffer it is
// filling: the read in progress ends within a period once the device
// delivers (a new PulseAudio stream may take a second or two to begin).
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/wave/AlsaParams.h"
#include "platform/wave/FlushHandshake.h"
#include "platform/wave/WaveInDevice.h"

namespace bw {

class AlsaWaveIn final : public WaveInDevice {
 public:
  explicit AlsaWaveIn(std::string pcm_name) : name_(std::move(pcm_name)) {}
  ~AlsaWaveIn() override { Close(); }

  Status Open(const WaveFormat& format, bool allow_mapping,
              MessageLoop& loop) override;
  WaveFormat Format() const override { return format_; }
  Status AddBuffer(WaveInBuffer&& buffer) override;
  Status Start() override;
  void Reset() override;
  void Close() override;
  bool IsOpen() const override { return pcm_ != nullptr; }
  bool TakeReturned(WaveInBuffer& out) override;

 private:
  void Record(std::stop_token stop);
  // Reads into `buffer` until it is full, Reset asks for it, or ALSA fails
  // for good (then false).
  bool Fill(WaveInBuffer& buffer, std::stop_token stop);
  // REQUIRES: mutex_ held.
  void ReturnLocked(WaveInBuffer&& buffer);
  // Returns every queued buffer empty and stops. REQUIRES: mutex_ held and
  // no buffer inside the recording thread (see flush_).
  void FlushLocked();

  std::string name_;
  WaveFormat format_;
  MessageLoop* loop_ = nullptr;
  AlsaPcm pcm_;  // used by the recording thread while it runs
  unsigned long period_frames_ = 0;

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<WaveInBuffer> queued_;    // guarded by mutex_
  std::deque<WaveInBuffer> returned_;  // guarded by mutex_
  bool running_ = false;               // Start given, no Reset since; guarded
  FlushHandshake flush_;               // the buffer being filled; guarded
  std::jthread recorder_;  // last: joined before the members above go
};

}  // namespace bw
