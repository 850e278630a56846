#include "audio/ToneGenerator.h"

#include <algorithm>
#include <span>

#include "audio/CwGenerator.h"

namespace bw {

void ToneGenerator::Set(int pitch, int duration_ms, int sample_rate) {
  const double rate = sample_rate;
  const int count = std::max(0, static_cast<int>(duration_ms * 0.001 * rate));
  double rise = rate * kEnvelopeUs * 1e-6;
  if (rise > count * 0.5) rise = count * 0.5;
  tone_ = pitch > 0 ? ShapedTone(count, rate / pitch, rise)
                    : std::vector<int16_t>(count);
}

void ToneGenerator::Start(OutputMixer& mixer, int channel) {
  queue_.Append(std::as_bytes(std::span(tone_)));
  queue_.Start(mixer, channel);
}

}  // namespace bw
