#include "platform/telephony/CallWaveOut.h"

#include <vector>

namespace bw {

Status CallWaveOut::OpenSink(const WaveFormat& format) {
  if (format != WaveFormat::Pcm(CallAudio::kRate)) {
    return Status::Failure("kWaveFormatNotSupported");
  }
  return Status::Ok();
}

void CallWaveOut::Consume(std::span<const std::byte> data) {
  std::vector<int16_t> samples(data.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(
        static_cast<uint16_t>(data[2 * i]) |
        static_cast<uint16_t>(static_cast<uint16_t>(data[2 * i + 1]) << 8));
  }
  audio_.AppendSent(samples);
}

}  // namespace bw
