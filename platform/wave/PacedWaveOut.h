// PacedWaveOut: the base of devices without a sound card behind them (the
// simulated radio's transmitter file, the null device). A buffer "plays"
// for its duration in the loop's time: its MM_WOM_DONE is posted, as a
// delayed message, when the audio before it and it itself would have
// played. In a virtual-time loop a test thus hears exactly real timing.
//
// Threads: main thread only, as every WaveOutDevice.
#pragma once

#include <deque>
#include <memory>

#include "platform/wave/WaveOutDevice.h"

namespace bw {

class PacedWaveOut : public WaveOutDevice {
 public:
  Status Open(const WaveFormat& format, bool allow_mapping,
              MessageLoop& loop) override;
  WaveFormat Format() const override { return format_; }
  Status Write(std::span<const std::byte> data, intptr_t user) override;
  void Reset() override;
  void Close() override;
  bool IsOpen() const override { return loop_ != nullptr; }
  ~PacedWaveOut() override;

 protected:
  // Takes the bytes of one buffer as it starts to play.
  virtual Status OpenSink(const WaveFormat& format) = 0;
  virtual void Consume(std::span<const std::byte> data) = 0;
  virtual void CloseSink() = 0;

 private:
  // Buffers still playing, oldest first. Shared with the delayed calls
  // that complete them, so a call that outlives the device finds nothing.
  struct Queue {
    std::deque<intptr_t> users;
    uint64_t generation = 0;  // bumped by Reset: older calls do nothing
  };
  void ReturnAll();

  MessageLoop* loop_ = nullptr;
  WaveFormat format_;
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
  uint32_t epoch_tick_ = 0;  // when the current run of audio began
  uint64_t frames_since_epoch_ = 0;
};

}  // namespace bw
