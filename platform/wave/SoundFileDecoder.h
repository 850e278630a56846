// SoundFileDecoder: reads a sound file piece by piece as 16-bit mono
// samples at the file's own rate (channels are mixed down by averaging,
// truncated toward zero). WAV and the other formats libsndfile knows go
// through libsndfile, MP3 through libmpg123 (ID3v2 tags skipped, constant
// and variable bitrates alike).
//
// The kind comes from the path (SoundKindOfPath), as the players have
// always chosen it: the lower-cased path containing ".wav" after its first
// character is WAV, else containing ".mp3" likewise is MP3; a path ending
// in another extension libsndfile reads (.flac, .ogg, .oga, .aif, .aiff,
// .au, .snd, .caf, .w64) is played through libsndfile too; anything else is
// not played.
//
// A damaged file ends early: Read gives what could be decoded and then 0.
// Threads: one caller at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Result.h"
#include "platform/wave/ReadableFile.h"

namespace bw {

enum class SoundKind { kNone, kWav, kMp3, kOther };

SoundKind SoundKindOfPath(std::string_view path);

class SoundFileDecoder {
 public:
  // Rates outside this range count as a damaged header.
  static constexpr int kMinRate = 1000;
  static constexpr int kMaxRate = 768000;

  virtual ~SoundFileDecoder() = default;
  // The file's sample rate, within kMinRate..kMaxRate.
  virtual int Rate() const = 0;
  // Replaces `out` with up to `frames` (> 0) further frames, mixed to
  // mono, and returns how many; 0 at the end of the file or at damage.
  virtual size_t Read(size_t frames, std::vector<int16_t>& out) = 0;
};

// Starts decoding the open file as `kind` (not kNone). Fails with
// kCannotReadSoundFile (%1 `name`, %2 the reason) when the file is not
// of that kind or cannot be decoded at all.
Result<std::unique_ptr<SoundFileDecoder>> OpenSoundFileDecoder(
    ReadableFile file, SoundKind kind, const std::string& name);

}  // namespace bw
