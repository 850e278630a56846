// CallWaveIn: the capture device of the current telephone call: it records
// what the far end says (CallAudio's heard queue), paced in the loop's
// time like every device without a sound card, and silence where the
// network has not delivered. Only 16-bit mono at 8000 Hz; with mapping
// allowed, other rates open at 8000 Hz and the owner converts.
//
// Threads: main thread, as every WaveInDevice.
// Lifetime: `audio` (the line's) must outlive the device.
#pragma once

#include "platform/telephony/CallAudio.h"
#include "platform/wave/PacedWaveIn.h"

namespace bw {

class CallWaveIn final : public PacedWaveIn {
 public:
  explicit CallWaveIn(CallAudio& audio) : audio_(audio) {}
  ~CallWaveIn() override { Close(); }

 protected:
  Result<WaveFormat> OpenSource(const WaveFormat& asked,
                                bool allow_mapping) override;
  void Produce(std::span<std::byte> out) override;
  void CloseSource() override {}

 private:
  CallAudio& audio_;
};

}  // namespace bw
