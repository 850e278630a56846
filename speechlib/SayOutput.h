// SayOutput: the host's side of one Say. It converts what the engine
// renders to the installed format and hands it, with each sentence
// boundary at its place in the converted stream, to the callback that was
// installed when the Say started.
//
// Threads: the thread running the Say. Lifetime: `talk` must outlive it.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "speechlib/HostLink.h"
#include "speechlib/RateConverter.h"
#include "speechlib/SpeechEngine.h"

namespace bw::parlerin {

class Talk;

class SayOutput final : public EngineSink {
 public:
  SayOutput(Talk& talk, const HostLinkSnapshot& link);

  // True for the formats a Say renders into: PCM, mono, 16 bits,
  // 4000..96000 Hz.
  static bool CanRender(const ParlerinWaveFormat& format);

  bool Start(int engine_rate) override;
  bool OnAudio(std::span<const int16_t> samples) override;
  bool OnSentence() override;
  // Ends the stream: what the converter still holds, then any boundary
  // not yet delivered. False when the host asked to stop.
  bool Finish() override;

 private:
  // Sends converted samples up to each due boundary, then the boundary.
  bool Deliver();
  bool SendAudio(const int16_t* samples, size_t count);
  bool SendSentence();

  Talk& talk_;
  const HostLinkSnapshot link_;
  RateConverter converter_;
  int64_t engine_samples_ = 0;      // taken from the engine so far
  int64_t sent_samples_ = 0;        // converted samples handed to the host
  std::deque<int64_t> boundaries_;  // converted-sample positions, ascending
  std::vector<int16_t> converted_;  // converted, not yet handed over
};

}  // namespace bw::parlerin
