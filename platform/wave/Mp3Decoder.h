// Mp3Decoder: a SoundFileDecoder over libmpg123. It decodes frame by
// frame whatever the bitrate of each frame (so variable-bitrate and
// 320 kbit/s files play whole), skips ID3v2 tags and junk before the first
// frame, and lets libmpg123 mix stereo down to mono. A change of sample
// rate in mid-stream ends the file there.
// Threads: one caller at a time.
#pragma once

#include <memory>

#include "platform/wave/SoundFileDecoder.h"

struct mpg123_handle_struct;

namespace bw {

class Mp3Decoder final : public SoundFileDecoder {
 public:
  // Fails (kCannotReadSoundFile, %1 `name`) when no MPEG audio frame is
  // found near the start of the file.
  static Result<std::unique_ptr<SoundFileDecoder>> Open(
      ReadableFile file, const std::string& name);

  int Rate() const override { return rate_; }
  size_t Read(size_t frames, std::vector<int16_t>& out) override;

 private:
  struct Mpg123Delete {  // closes the stream, then frees the handle
    void operator()(mpg123_handle_struct* handle) const;
  };
  using Handle = std::unique_ptr<mpg123_handle_struct, Mpg123Delete>;
  Mp3Decoder(ReadableFile file, Handle handle, int rate)
      : file_(std::move(file)), handle_(std::move(handle)), rate_(rate) {}

  ReadableFile file_;  // libmpg123 reads it but does not close it
  Handle handle_;      // closed before file_
  const int rate_;
  bool ended_ = false;
};

}  // namespace bw
