// The sound files of the call tools: a WAV (or any file libsndfile reads)
// of 16-bit mono audio at 8000 Hz, the call's own format, in and out.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Result.h"

namespace bw {

// The samples of `path`. Failures: kCannotReadSoundFile (%1 the file, %2
// the library's text), kCallSoundWrongFormat (%1 the file) for anything
// but mono at 8000 Hz.
Result<std::vector<int16_t>> ReadCallWav(const std::string& path);
// Writes `samples` as a 16-bit PCM WAV at 8000 Hz. Failure:
// kCannotWriteSoundFile (%1 the file, %2 the library's text).
Status WriteCallWav(const std::string& path, std::span<const int16_t> samples);

}  // namespace bw
