#include "audio/MeasureBlock.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace bw {

BlockStats MeasureBlock(const std::byte* samples, int byte_count) {
  BlockStats stats;
  const int n = byte_count > 0 && samples ? byte_count / 2 : 0;
  if (n == 0) return stats;
  uint64_t sum = 0, sum_of_squares = 0;
  for (int i = 0; i < n; ++i) {
    int16_t sample;
    std::memcpy(&sample, samples + 2 * i, 2);
    const uint32_t a =
        static_cast<uint32_t>(std::abs(static_cast<int32_t>(sample)));
    if (stats.minimum == 0 || a < stats.minimum) stats.minimum = a;
    if (a > stats.peak) stats.peak = a;
    sum += a;
    sum_of_squares += static_cast<uint64_t>(a) * a;
  }
  stats.mean = static_cast<uint32_t>(sum / static_cast<uint64_t>(n));
  stats.rms = static_cast<uint32_t>(
      std::sqrt(static_cast<double>(sum_of_squares) / static_cast<double>(n)));
  return stats;
}

}  // namespace bw
