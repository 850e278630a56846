// QueuedSource: PCM blocks that a feeder thread of its own writes, in
// order, into one channel of an OutputMixer, ending with the channel's
// end-of-stream mark.
//
// The feeder plays what is queued and ends; Append while it runs adds to
// what it will play. A full channel makes it wait 50 ms of loop time and
// retry; Stop ends that wait at once (the block being written is dropped,
// later blocks stay queued until Clear or the next Start). A stop resets
// no channel: what was written plays out.
//
// Threads: the public methods run on the main thread; the feeder
// (SourceWorker) touches only blocks_ (under mutex_) and the mixer, never
// controller state.
// Lifetime: `loop` must outlive the source; a mixer given to Start must
// outlive the feeder (until Stop, Start or destruction).
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "audio/ChannelTarget.h"
#include "audio/SourceWorker.h"

namespace bw {

class MessageLoop;
class OutputMixer;

class QueuedSource {
 public:
  explicit QueuedSource(MessageLoop& loop) : loop_(loop) {}
  QueuedSource(const QueuedSource&) = delete;
  QueuedSource& operator=(const QueuedSource&) = delete;
  ~QueuedSource();  // stops the feeder, then forgets the target: resets no
                    // channel

  void Append(std::span<const std::byte> block);
  // Remembers the target, stops a running feeder and starts a new one.
  void Start(OutputMixer& mixer, int channel);
  // Requests stop and joins; the feeder's waits end at once.
  void Stop() { feeder_.Stop(); }
  // Drops queued blocks, then resets the target channel if there is one.
  void Clear();
  // Bytes still queued (not yet taken by the feeder).
  size_t QueuedBytes();

 private:
  void Feed();
  bool TakeHead(std::vector<std::byte>& block);  // pops under mutex_

  MessageLoop& loop_;
  std::mutex mutex_;
  std::deque<std::vector<std::byte>> blocks_;  // guarded by mutex_
  // The target (its mixer is not owned); changed only while no feeder runs.
  std::unique_ptr<MixerChannel> channel_;
  SourceWorker feeder_{loop_, {true, SourceWorker::OnStop::kKeepChannel}};
};

}  // namespace bw
