// Mp3Decoder: a SoundFileDecoder over libmpg123. It decodes frame by
// frame whatever the bitrate of each frame (so variable-bitrate and
// 320 kbit/s files play whole), skips ID3v2 tags and junk before the first
// frame, and lets libmpg123 mix stereo down to mono. A change of sample
// rate in mid-stream ends the file there.
// Threads: one caller at a time.
#pragma once

#include "audio/SoundFileDecoder.h"

struct mpg123_handle_struct;

namespace bw {

class Mp3Decoder final : public SoundFileDecoder {
 public:
  // Fails (kCannotReadSoundFile, %1 `name`) when no MPEG audio frame is
  // found near the start of the file.
  static Result<std::unique_ptr<SoundFileDecoder>> Open(
      ReadableFile file, const std::string& name);
  ~Mp3Decoder() override;

  int Rate() const override { return rate_; }
  size_t Read(size_t frames, std::vector<int16_t>& out) override;

 private:
  Mp3Decoder(ReadableFile file, mpg123_handle_struct* handle, int rate)
      : file_(std::move(file)), handle_(handle), rate_(rate) {}

  ReadableFile file_;  // libmpg123 reads it but does not close it
  mpg123_handle_struct* handle_;
  const int rate_;
  bool ended_ = false;
};

}  // namespace bw
