// AutoGainControl: levels a stream of 16-bit samples towards full scale.
// The gain drops at once to what the loudest sample of a chunk allows and
// grows back slowly (0.0005 per millisecond since the last drop) while the
// audio stays quiet.
//
// Threads: one caller at a time; the owner serialises.
#pragma once

#include <cstdint>
#include <span>

namespace bw {

class AutoGainControl {
 public:
  static constexpr int kMaxChunk = 22050;
  static constexpr double kMinGain = 0.1;
  static constexpr double kMaxGain = 50.0;
  static constexpr double kGrowthPerMs = 0.0005;

  // Applies the gain in place, in chunks of at most kMaxChunk samples.
  // `now_ms` is the wrapping millisecond tick.
  void Process(std::span<int16_t> samples, uint32_t now_ms);

  double Gain() const { return gain_; }
  // (gain - 0.1) * 100 / (50.0 - 0.1), truncated: 0..100.
  int GainPercent() const;

 private:
  double gain_ = kMaxGain;
  uint32_t last_reduction_ = 0;
};

}  // namespace bw
