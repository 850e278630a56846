// CallWaveOut: the playback device of the current telephone call: what it
// plays goes to the far end (CallAudio's sent queue). Buffers return in
// the loop's time, as they would from a sound card. Only 16-bit mono at
// 8000 Hz.
//
// Threads: main thread, as every WaveOutDevice.
// Lifetime: `audio` (the line's) must outlive the device.
#pragma once

#include "platform/telephony/CallAudio.h"
#include "platform/wave/PacedWaveOut.h"

namespace bw {

class CallWaveOut final : public PacedWaveOut {
 public:
  explicit CallWaveOut(CallAudio& audio) : audio_(audio) {}
  ~CallWaveOut() override { Close(); }

 protected:
  Status OpenSink(const WaveFormat& format) override;
  void Consume(std::span<const std::byte> data) override;
  void CloseSink() override {}

 private:
  CallAudio& audio_;
};

}  // namespace bw
