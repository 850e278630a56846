// NullWaveIn: an input that records silence, paced in the loop's time (100
// ms buffers return every 100 ms). It records any 16-bit PCM format.
#pragma once

#include <algorithm>

#include "platform/wave/PacedWaveIn.h"

namespace bw {

class NullWaveIn final : public PacedWaveIn {
 public:
  ~NullWaveIn() override { Close(); }

 protected:
  Result<WaveFormat> OpenSource(const WaveFormat& asked, bool) override {
    return asked;
  }
  void Produce(std::span<std::byte> out) override {
    std::fill(out.begin(), out.end(), std::byte{0});
  }
  void CloseSource() override {}
};

}  // namespace bw
