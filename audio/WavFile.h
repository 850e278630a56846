// Whole 16-bit mono WAV files, for tools and tests: write samples out,
// read them back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Result.h"
#include "platform/wave/WavLimits.h"

namespace bw {

// Writes `samples` at `rate` to `path` (replacing it). More samples than
// `max_data_bytes` hold are refused before anything is written
// (kSoundFileTooLarge, %1 the path).
Status WriteWavFile(const std::string& path, int rate,
                    std::span<const int16_t> samples,
                    uint64_t max_data_bytes = kMaxWavDataBytes);

struct WavContents {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved when channels > 1
};
// Reads any sound file libsndfile knows, as 16-bit samples.
Result<WavContents> ReadWavFile(const std::string& path);

}  // namespace bw
