// WaveFormat: the description of a stream of audio samples that devices,
// converters and files agree on (the fields of a RIFF "fmt " chunk).
#pragma once

#include <cstdint>

namespace bw {

struct WaveFormat {
  static constexpr uint16_t kPcm = 1;

  uint16_t format_tag = kPcm;
  uint16_t channels = 1;
  uint32_t samples_per_sec = 11025;
  uint32_t avg_bytes_per_sec = 22050;
  uint16_t block_align = 2;
  uint16_t bits_per_sample = 16;

  // Signed 16-bit (or 8-bit unsigned) PCM at `rate`.
  static WaveFormat Pcm(uint32_t rate, uint16_t bits = 16,
                        uint16_t channels = 1) {
    WaveFormat f;
    f.channels = channels;
    f.samples_per_sec = rate;
    f.bits_per_sample = bits;
    f.block_align = static_cast<uint16_t>(channels * bits / 8);
    f.avg_bytes_per_sec = rate * f.block_align;
    return f;
  }
  bool IsPcm() const { return format_tag == kPcm; }
  bool operator==(const WaveFormat&) const = default;
};

// The station's audio block: 100 ms of 16-bit mono samples at `rate`,
// rounded down to an even byte count (1600, 2204 or 4410 bytes).
inline int BlockBytes(int rate) { return (2 * rate / 10) & ~1; }

}  // namespace bw
