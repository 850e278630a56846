// SimplexStore: what the "Simplex Repeater" heard of one transmission,
// replayed into the RX channel when the tail ends. Blocks are copied in on
// the main thread and fed out by the queue's feeder thread, in order, then
// the channel's end mark, so the mixer reports the channel done.
//
// The store is bounded: once a recording holds `limit` bytes, later blocks
// are dropped (Append returns false) until the next Start or Clear.
// Threads: main thread only (the feeder is the queue's own).
// Lifetime: `loop` must outlive the store; the mixer given to Start must
// outlive the feeder.
#pragma once

#include <cstddef>
#include <span>

#include "audio/QueuedSource.h"

namespace bw {

class SimplexStore {
 public:
  explicit SimplexStore(MessageLoop& loop) : queue_(loop) {}

  void SetLimit(size_t bytes) { limit_ = bytes; }
  size_t Limit() const { return limit_; }
  // Copies the block in; false (and nothing kept) when the recording is at
  // its limit.
  bool Append(std::span<const std::byte> block);
  // Replays what is recorded into `channel` of `mixer`; a new recording
  // starts.
  void Start(OutputMixer& mixer, int channel);
  // Drops the recording (and what a replay has not yet played).
  void Clear();
  // Bytes of the recording in progress.
  size_t RecordedBytes() const { return recorded_; }
  QueuedSource& Queue() { return queue_; }

 private:
  QueuedSource queue_;
  size_t limit_ = 0;
  size_t recorded_ = 0;
};

}  // namespace bw
