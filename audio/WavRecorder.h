// WavRecorder: writes what the transmit mixer sends into a 16-bit mono PCM
// WAV file with an 18-byte format chunk:
//   "RIFF" size "WAVE" "fmt " 18 {1, 1, rate, 2*rate, 2, 16, 0} "data" size
// The sizes are filled in when the recording stops (also from the
// destructor), so the file is always complete once closed.
//
// Threads: one caller at a time (the mixer's main thread).
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "platform/Status.h"

namespace bw {

class WavRecorder {
 public:
  // Recording is refused when the folder's volume has less free space.
  static constexpr uint64_t kMinFreeBytes = 10 * 1024 * 1024;

  // Free bytes on the volume of a path's folder, or -1 when unknown.
  using FreeSpaceProbe = int64_t (*)(const std::string& path);

  explicit WavRecorder(FreeSpaceProbe probe = &FreeSpace) : probe_(probe) {}
  ~WavRecorder() { Stop(); }
  WavRecorder(const WavRecorder&) = delete;
  WavRecorder& operator=(const WavRecorder&) = delete;

  // Stops any recording, then creates `path` (replacing a file there) for
  // samples at `sample_rate`. Fails when the volume holding the path's
  // folder has less than kMinFreeBytes free, or the file cannot be made.
  Status Start(const std::string& path, int sample_rate);
  // Appends samples; write errors are ignored.
  void Append(std::span<const int16_t> samples);
  // Fills in both sizes and closes; harmless when not recording.
  void Stop();
  bool IsRecording() const { return file_ != nullptr; }

  // Free bytes on the volume of `path`'s folder, or -1 when unknown.
  static int64_t FreeSpace(const std::string& path);

 private:
  FreeSpaceProbe probe_;
  std::FILE* file_ = nullptr;
  uint32_t data_bytes_ = 0;
};

}  // namespace bw
