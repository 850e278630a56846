// ToneGenerator: one sine tone of a given pitch and length for one mixer
// channel (the courtesy tone, test tones). At every station rate the
// 3-microsecond envelope is under one sample, so the tone starts and ends
// at full amplitude.
//
// Threads: main thread. Lifetime: as CwGenerator.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/QueuedSource.h"

namespace bw {

class ToneGenerator {
 public:
  static constexpr int kEnvelopeUs = 3;

  explicit ToneGenerator(MessageLoop& loop) : queue_(loop) {}

  // Rebuilds the tone: `duration_ms` of `pitch` Hz at `sample_rate`.
  void Set(int pitch, int duration_ms, int sample_rate);
  // Queues the tone and starts playing it.
  void Start(OutputMixer& mixer, int channel);
  void Clear() { queue_.Clear(); }

  const std::vector<int16_t>& Samples() const { return tone_; }
  QueuedSource& Queue() { return queue_; }

 private:
  QueuedSource queue_;
  std::vector<int16_t> tone_;
};

}  // namespace bw
