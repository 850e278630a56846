// ChannelWavFile: a ChannelTarget that streams what a source feeds it
// straight into a WAV file (WavRecorder), so that a long rendering never
// sits in memory; it keeps only where the source marked natural pauses.
// The tools write their output with it.
//
// At the WAV size limit the file is completed and closed, and from then
// on the channel is "full" (Write returns 0): the source waits, as at a
// full mixer channel, and its owner stops it. Full() tells, and Close()
// returns kRecordingFull.
//
// Threads: Write and Reset come from the source's thread; the other
// methods run while no source writes (before it starts, once it ended or
// waits). Every member locks.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "audio/ChannelTarget.h"
#include "audio/WavRecorder.h"

namespace bw {

class ChannelWavFile final : public ChannelTarget {
 public:
  explicit ChannelWavFile(uint64_t max_data_bytes = WavRecorder::kMaxDataBytes);

  // Creates `path` for samples at `rate` (kCannotWriteSoundFile on
  // failure).
  Status Open(const std::string& path, int rate);
  int Write(const std::byte* data, int length, bool end_of_stream,
            bool notify) override;
  void Reset() override {}  // what reached the file stays there
  // Completes the file. The first problem met, if any: kRecordingFull
  // when the limit cut the stream short.
  Status Close();

  bool Full() const;
  uint64_t SamplesWritten() const;
  // Sample positions of the pause marks, as ChannelCapture keeps them.
  std::vector<size_t> PauseMarks() const;

 private:
  mutable std::mutex mutex_;
  WavRecorder recorder_;           // guarded by mutex_
  Status problem_ = Status::Ok();  // guarded by mutex_
  std::vector<size_t> marks_;      // guarded by mutex_
};

}  // namespace bw
