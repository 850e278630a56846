// ClipRecording: a recording that words are cut from (the spoken-digit
// recording), decoded once to 16-bit mono samples, with its clip labels.
// Immutable once made, so a speaker's worker can keep using one while the
// next is loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "audio/ClipLabels.h"
#include "platform/Result.h"

namespace bw {

struct ClipRecording {
  int rate = 0;
  // Bytes of one frame in the file's own encoding (1 for 8-bit mono);
  // clips are cut on the file's bytes.
  int frame_bytes = 2;
  std::vector<int16_t> samples;
  ClipMap clips;

  // Decodes a WAV (or any file libsndfile reads) held in memory and parses
  // its label list. Fails with kCannotReadSoundFile (%1 `name`) when the
  // sound cannot be decoded; an empty or unusable label list is
  // kNoClipLabels.
  static Result<std::shared_ptr<const ClipRecording>> Make(
      std::span<const std::byte> wave, std::string_view labels,
      const std::string& name);

  // The samples of `span`, measured in the file's bytes with b = rate x
  // frame_bytes per second: from byte b x start / 1000 for b x (end -
  // start) / 1000 bytes, cut at the end of the data; that length and then
  // the first byte are rounded down to even, and the bytes taken as whole
  // frames.
  std::span<const int16_t> Cut(const ClipSpan& span) const;
};

}  // namespace bw
