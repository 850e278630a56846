// One DTMF decoder under comparison: the rate it takes its audio at, and
// the keys it reports for a stream, with the processor time it took.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "dsp/DtmfKeyDecoder.h"

namespace bw {

struct DecodeRun {
  bool ok = true;
  std::string error;  // when !ok
  std::string keys;
  double cpu_seconds = 0;
};

class CompareDecoder {
 public:
  virtual ~CompareDecoder() = default;
  virtual std::string Name() const = 0;
  virtual int Rate() const = 0;
  // Decodes `samples` (at Rate()) from a fresh start.
  virtual DecodeRun Decode(std::span<const int16_t> samples) = 0;
};

// Ours of `kind` at the station rate `rate`, fed in 100 ms blocks with the
// default thresholds (DTMFTwist as it stands when not stored). With a
// `capture_rate`, the audio comes at that rate and is converted to `rate`
// first, as capture converts a card's rate (not counted as decoding time).
std::unique_ptr<CompareDecoder> MakeOurDecoder(int rate, DtmfDecoderKind kind,
                                               int capture_rate = 0);
// SpanDSP's dtmf_rx with its default parameters, at 8000 Hz.
std::unique_ptr<CompareDecoder> MakeSpanDspDecoder();
// multimon-ng's DTMF demodulator, run as a program on raw 22050 Hz samples.
std::unique_ptr<CompareDecoder> MakeMultimonDecoder(std::string program);

// Processor time of the calling thread, in seconds.
double ThreadCpuSeconds();

}  // namespace bw
