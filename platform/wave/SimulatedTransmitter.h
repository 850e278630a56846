// SimulatedTransmitter: the simulated radio's transmitter as a wave-output
// device. It plays in the loop's time as a sound card would (PacedWaveOut)
// and hands what it plays to a TransmitterRecording, which keeps what went
// on the air. Buffers returned unplayed (Reset, Close) are not heard.
// Opening the device opens the recording (its files appear then); closing
// it leaves the recording open for the next Open.
//
// It runs only the recording's format: 16-bit mono at its rate; another
// format is refused with kWaveFormatNotSupported.
// Threads: main thread only. Lifetime: `recording` must outlive the device.
#pragma once

#include "platform/wave/PacedWaveOut.h"
#include "platform/wave/TransmitterRecording.h"

namespace bw {

class SimulatedTransmitter final : public PacedWaveOut {
 public:
  explicit SimulatedTransmitter(TransmitterRecording& recording)
      : recording_(recording) {}
  ~SimulatedTransmitter() override { Close(); }

  void Reset() override;
  void Close() override;

 protected:
  Status OpenSink(const WaveFormat& format) override;
  void Consume(std::span<const std::byte> data) override {
    recording_.Play(data);
  }
  void CloseSink() override {}

 private:
  TransmitterRecording& recording_;
};

}  // namespace bw
