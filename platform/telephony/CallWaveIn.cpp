#include "platform/telephony/CallWaveIn.h"

#include <algorithm>
#include <vector>

namespace bw {

Result<WaveFormat> CallWaveIn::OpenSource(const WaveFormat& asked,
                                          bool allow_mapping) {
  const WaveFormat call = WaveFormat::Pcm(CallAudio::kRate);
  if (asked == call || allow_mapping) return call;
  return Status::Failure("kWaveFormatNotSupported");
}

void CallWaveIn::Produce(std::span<std::byte> out) {
  std::vector<int16_t> samples(out.size() / 2);
  const size_t n = audio_.TakeHeard(samples);
  std::fill(samples.begin() + static_cast<std::ptrdiff_t>(n), samples.end(), 0);
  // Little-endian 16-bit, as every wave device delivers.
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto v = static_cast<uint16_t>(samples[i]);
    out[2 * i] = static_cast<std::byte>(v & 0xFF);
    out[2 * i + 1] = static_cast<std::byte>(v >> 8);
  }
}

}  // namespace bw
