// SndfileDecoder: a SoundFileDecoder over libsndfile, for WAV (every
// encoding libsndfile reads: 8-bit, 16/24/32-bit, float, ADPCM, ...) and
// the other formats it knows. The format is found from the content, so a
// mislabelled file of a known kind still plays.
// Threads: one caller at a time.
#pragma once

#include <sndfile.h>

#include "platform/CHandle.h"
#include "platform/wave/SoundFileDecoder.h"

namespace bw {

class SndfileDecoder final : public SoundFileDecoder {
 public:
  // Fails (kCannotReadSoundFile, %1 `name`) when libsndfile cannot open
  // the file or its rate or channel count makes no sense.
  static Result<std::unique_ptr<SoundFileDecoder>> Open(
      ReadableFile file, const std::string& name);

  int Rate() const override { return info_.samplerate; }
  size_t Read(size_t frames, std::vector<int16_t>& out) override;

 private:
  SndfileDecoder(ReadableFile file, CHandle<SNDFILE, sf_close> sf,
                 const SF_INFO& info)
      : file_(std::move(file)), sf_(std::move(sf)), info_(info) {}

  ReadableFile file_;              // libsndfile reads it but does not close it
  CHandle<SNDFILE, sf_close> sf_;  // closed before file_
  SF_INFO info_;
  std::vector<double> frames_;  // one piece of interleaved frames
};

}  // namespace bw
