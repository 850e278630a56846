#include "audio/AutoGainControl.h"

#include <algorithm>
#include <cstdlib>

namespace bw {

int AutoGainControl::GainPercent() const {
  return static_cast<int>((gain_ - kMinGain) * 100.0 / (kMaxGain - kMinGain));
}

void AutoGainControl::Process(std::span<int16_t> samples, uint32_t now_ms) {
  while (!samples.empty()) {
    const size_t n = std::min<size_t>(samples.size(), kMaxChunk);
    std::span<int16_t> chunk = samples.first(n);
    samples = samples.subspan(n);

    // Growth is measured from the last reduction, which growth itself
    // does not move: the longer the quiet, the faster the recovery.
    if (gain_ < kMaxGain) {
      gain_ = std::min(kMaxGain,
                       gain_ + static_cast<uint32_t>(now_ms - last_reduction_) *
                                   kGrowthPerMs);
    }
    int peak = 0;
    for (int16_t s : chunk)
      peak = std::max(peak, std::abs(static_cast<int>(s)));
    if (peak > 0) {
      const double target = 32766.0 / peak;
      if (target < gain_) {
        gain_ = std::max(target, kMinGain);
        last_reduction_ = now_ms;
      }
    }
    for (int16_t& s : chunk) {
      const double v = static_cast<double>(static_cast<int64_t>(s * gain_));
      s = static_cast<int16_t>(std::clamp(v, -32766.0, 32766.0));
    }
  }
}

}  // namespace bw
