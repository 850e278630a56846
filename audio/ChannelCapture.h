// ChannelCapture: a ChannelTarget that is never full and keeps exactly
// what a source feeds it: the samples, where the source marked a natural
// pause, its end marks and its resets. The tools write it out; tests
// compare it with what a source should have sent.
//
// Threads: Write and Reset come from the source's thread; read the
// results once the source has ended or waits (every member locks).
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/ChannelTarget.h"

namespace bw {

class ChannelCapture final : public ChannelTarget {
 public:
  int Write(const std::byte* data, int length, bool end_of_stream,
            bool notify) override;
  void Reset() override;

  std::vector<int16_t> Samples() const;
  // Sample positions of the pause marks: for a marked block, where it
  // starts; for a mark without data, the samples before it.
  std::vector<size_t> PauseMarks() const;
  int EndMarks() const;
  int Resets() const;

 private:
  mutable std::mutex mutex_;
  std::vector<int16_t> samples_;  // guarded by mutex_
  std::vector<size_t> marks_;     // guarded by mutex_
  int end_marks_ = 0;             // guarded by mutex_
  int resets_ = 0;                // guarded by mutex_
};

}  // namespace bw
