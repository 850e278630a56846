// Whole 16-bit mono WAV files, for tools and tests: write samples out,
// read them back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Result.h"

namespace bw {

// Writes `samples` at `rate` to `path` (replacing it).
Status WriteWavFile(const std::string& path, int rate,
                    std::span<const int16_t> samples);

struct WavContents {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved when channels > 1
};
// Reads any sound file libsndfile knows, as 16-bit samples.
Result<WavContents> ReadWavFile(const std::string& path);

}  // namespace bw
