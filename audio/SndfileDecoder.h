// SndfileDecoder: a SoundFileDecoder over libsndfile, for WAV (every
// encoding libsndfile reads: 8-bit, 16/24/32-bit, float, ADPCM, ...) and
// the other formats it knows. The format is found from the content, so a
// mislabelled file of a known kind still plays.
// Threads: one caller at a time.
#pragma once

#include <sndfile.h>

#include "audio/SoundFileDecoder.h"

namespace bw {

class SndfileDecoder final : public SoundFileDecoder {
 public:
  // Fails (kCannotReadSoundFile, %1 `name`) when libsndfile cannot open
  // the file or its rate or channel count makes no sense.
  static Result<std::unique_ptr<SoundFileDecoder>> Open(
      ReadableFile file, const std::string& name);
  ~SndfileDecoder() override;

  int Rate() const override { return info_.samplerate; }
  size_t Read(size_t frames, std::vector<int16_t>& out) override;

 private:
  SndfileDecoder(ReadableFile file, SNDFILE* sf, const SF_INFO& info)
      : file_(std::move(file)), sf_(sf), info_(info) {}

  ReadableFile file_;  // libsndfile reads it but does not close it
  SNDFILE* sf_;
  SF_INFO info_;
  std::vector<double> frames_;  // one piece of interleaved frames
};

}  // namespace bw
