// WavRecorder: writes 16-bit mono PCM into a WAV file with an 18-byte
// format chunk, as it comes:
//   "RIFF" size "WAVE" "fmt " 18 {1, 1, rate, 2*rate, 2, 16, 0} "data" size
// The sizes are filled in when the recording stops (also from the
// destructor), so the file is always complete once closed. The transmit
// mixer records what it sends with it; the tools stream their output.
//
// A WAV file's sizes are 32-bit: a recording stops by itself before its
// data would pass kMaxDataBytes (just under 4 GiB), and Append says so.
// Threads: one caller at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "platform/CHandle.h"
#include "platform/Status.h"

namespace bw {

class WavRecorder {
 public:
  // Recording is refused when the folder's volume has less free space.
  static constexpr uint64_t kMinFreeBytes = 10 * 1024 * 1024;
  // The most data bytes whose RIFF size (data + 38) still fits 32 bits,
  // kept even: whole samples.
  static constexpr uint64_t kMaxDataBytes = (0xFFFFFFFFull - 38) & ~1ull;

  // Free bytes on the volume of a path's folder, or -1 when unknown.
  using FreeSpaceProbe = int64_t (*)(const std::string& path);

  // `max_data_bytes` (even) lets tests reach the limit without 4 GiB.
  explicit WavRecorder(FreeSpaceProbe probe = &FreeSpace,
                       uint64_t max_data_bytes = kMaxDataBytes)
      : probe_(probe), max_data_bytes_(max_data_bytes) {}
  ~WavRecorder() { Stop(); }
  WavRecorder(const WavRecorder&) = delete;
  WavRecorder& operator=(const WavRecorder&) = delete;

  // Stops any recording, then creates `path` (replacing a file there) for
  // samples at `sample_rate`. Fails when the volume holding the path's
  // folder has less than kMinFreeBytes free, when `path` is there but not
  // a regular file (a FIFO, a device), or when the file cannot be made.
  Status Start(const std::string& path, int sample_rate);
  // Appends samples. When they would take the data past the limit, what
  // still fits is written, the recording stops (the file complete) and
  // the result is kRecordingFull (%1 the path). A write error (a full
  // disk) stops the recording too, keeping what was written, with
  // kCannotWriteSoundFile (%1 the path, %2 why). Harmless (Ok) when not
  // recording.
  Status Append(std::span<const int16_t> samples);
  // Fills in both sizes and closes; harmless when not recording.
  void Stop();
  bool IsRecording() const { return file_ != nullptr; }
  uint64_t DataBytes() const { return data_bytes_; }

  // Free bytes on the volume of `path`'s folder, or -1 when unknown.
  static int64_t FreeSpace(const std::string& path);

 private:
  bool Write(std::span<const int16_t> samples);  // false: a write error

  FreeSpaceProbe probe_;
  const uint64_t max_data_bytes_;
  std::string path_;
  CHandle<std::FILE, std::fclose> file_;
  uint64_t data_bytes_ = 0;
};

}  // namespace bw
