#include "audio/SilenceWatch.h"

#include <algorithm>
#include <cstdlib>

namespace bw {

int BlockPeak(std::span<const int16_t> block) {
  int peak = 0;
  for (int16_t s : block) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

void SilenceWatch::Clear() {
  window_ms_ = 0;
  peaks_.clear();
}

bool SilenceWatch::Add(std::span<const int16_t> block, int sample_rate) {
  if (block.empty() || sample_rate <= 0) return false;
  const int duration =
      static_cast<int>(static_cast<int64_t>(block.size()) * 1000 / sample_rate);
  peaks_.push_back(BlockPeak(block));
  window_ms_ += duration;
  if (window_ms_ <= kWindowMs) return false;
  peaks_.pop_front();
  // This block's duration, not the dropped one's: with equal blocks the
  // window stays one block long.
  window_ms_ -= duration;
  if (peaks_.empty()) return false;  // a first block longer than the window
  return *std::max_element(peaks_.begin(), peaks_.end()) < kThreshold;
}

}  // namespace bw
