#include "platform/wave/SimulatedTransmitter.h"

namespace bw {

Status SimulatedTransmitter::OpenSink(const WaveFormat& format) {
  if (format.bits_per_sample != 16 || format.channels != 1 ||
      static_cast<int>(format.samples_per_sec) != recording_.SampleRate()) {
    return Status::Failure("kWaveFormatNotSupported");
  }
  return recording_.Open();  // the files appear with the first use
}

void SimulatedTransmitter::Reset() {
  if (IsOpen()) recording_.DropUnplayed();
  PacedWaveOut::Reset();
}

void SimulatedTransmitter::Close() {
  if (IsOpen()) recording_.DropUnplayed();
  PacedWaveOut::Close();
}

}  // namespace bw
