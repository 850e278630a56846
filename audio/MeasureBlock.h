// Statistics of one audio block's absolute sample values, as the
// controller uses them for VOX and the receiver level meter (peak).
//
// Threads: any; a pure function.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bw {

struct BlockStats {
  uint32_t minimum = 0;
  uint32_t peak = 0;
  uint32_t mean = 0;  // sum of |sample| / n, integer division
  uint32_t rms = 0;   // sqrt(sum of sample^2 / n), truncated
  bool operator==(const BlockStats&) const = default;
};

// Over the byte_count / 2 samples of `samples` (16-bit little-endian; an
// odd last byte is ignored; any alignment). The minimum follows the
// station's long-standing rule: it starts at 0 and each sample replaces it
// when it is 0 or larger than the sample, so a silent sample's 0 lasts only
// until the next sample. An empty block (or a count of 0 or less) gives all
// zeros.
BlockStats MeasureBlock(const std::byte* samples, int byte_count);

}  // namespace bw
