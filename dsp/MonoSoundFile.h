// MonoSoundFile reads the samples of a one-channel sound file (WAV, and the
// other formats libsndfile knows) in order, as signed 16-bit values; files
// of another sample width are converted as libsndfile does. A file whose
// name says MP3 is read as the announcement player reads it (channels
// mixed down), quietly: a damaged stream's reason is in the failure.
//
// Threads: an instance is used by one thread at a time.
// Results: Open fails with kDtmfCannotReadFile (%1 the path, %2 why) for a
// file that cannot be opened or holds no sound libsndfile knows, and with
// kDtmfFileNotMono (%1 the path, %2 the channel count) for several channels.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/Result.h"
#include "platform/wave/SoundFileDecoder.h"

namespace bw {

class MonoSoundFile {
 public:
  static Result<MonoSoundFile> Open(const std::string& path);

  int rate() const { return rate_; }

  // Fills `out` from the file; returns how many samples it holds, fewer at
  // the end of the file and 0 after it. A read error gives
  // kDtmfCannotReadFile.
  Result<size_t> Read(std::span<int16_t> out);

 private:
  struct Closer {
    void operator()(void* file) const;
  };
  MonoSoundFile(std::string path, void* file, int rate);

  std::string path_;
  std::unique_ptr<void, Closer> file_;  // the SNDFILE, or null for an MP3
  std::unique_ptr<SoundFileDecoder> decoder_;  // an MP3's
  int rate_ = 0;
};

}  // namespace bw
