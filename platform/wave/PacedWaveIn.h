// PacedWaveIn: the base of inputs without a sound card behind them (the
// simulated radio's receiver file, the null device). Buffers fill in the
// loop's time: once started, each queued buffer returns when the audio
// before it and it itself would have been recorded, so 100 ms buffers come
// back every 100 ms, in real time under QtMessageLoop and in virtual time in
// tests. The samples are taken from the source when the buffer completes.
//
// When the owner leaves the device without a buffer for a while, the next
// buffer starts when it arrives (a card would have lost that audio; a
// source here just continues where it was).
//
// Threads: main thread only, as every WaveInDevice.
#pragma once

#include <deque>
#include <memory>
#include <span>

#include "platform/Result.h"
#include "platform/wave/WaveInDevice.h"

namespace bw {

class PacedWaveIn : public WaveInDevice {
 public:
  ~PacedWaveIn() override;

  Status Open(const WaveFormat& format, bool allow_mapping,
              MessageLoop& loop) override;
  WaveFormat Format() const override { return format_; }
  Status AddBuffer(WaveInBuffer&& buffer) override;
  Status Start() override;
  void Reset() override;
  void Close() override;
  bool IsOpen() const override { return loop_ != nullptr; }
  bool TakeReturned(WaveInBuffer& out) override;

 protected:
  // Prepares the source for `asked` (16-bit PCM; validated already) and
  // returns the format it will deliver: `asked` itself, or, only with
  // `allow_mapping`, another rate.
  virtual Result<WaveFormat> OpenSource(const WaveFormat& asked,
                                        bool allow_mapping) = 0;
  // Fills `out` (whole frames of the opened format) with the next samples.
  virtual void Produce(std::span<std::byte> out) = 0;
  virtual void CloseSource() = 0;

 private:
  // Schedules the completion of the head buffer, if one waits and none is
  // scheduled.
  void ScheduleHead();
  // The scheduled completion: fills the head buffer and returns it.
  void CompleteHead();
  void Return(WaveInBuffer&& buffer);
  int FramesOf(const WaveInBuffer& buffer) const;
  uint32_t MsOfFrames(uint64_t frames) const;

  MessageLoop* loop_ = nullptr;
  WaveFormat format_;
  std::deque<WaveInBuffer> queued_;    // added, oldest first
  std::deque<WaveInBuffer> returned_;  // waiting for TakeReturned
  bool running_ = false;
  bool scheduled_ = false;
  uint32_t epoch_tick_ = 0;  // when the current run of audio began
  uint64_t frames_since_epoch_ = 0;
  // Shared with the scheduled calls; replaced by Reset and destruction, so
  // a call scheduled before finds its token expired and does nothing.
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

}  // namespace bw
