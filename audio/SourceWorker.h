// SourceWorker: the thread of one sound source, and what every source does
// the same way around the audio it makes: start (the previous run stopped
// first), stop (at once, also while paused or waiting for room), the pause
// gate between blocks, the write into the channel with its 50 ms retry
// while the channel is full, and the end mark when the run is over.
//
// The source's own work is the body given to Start; it calls Hold between
// blocks and Write for each block, and returns when it is done or one of
// them returned false (stopped). After the body the worker writes the end
// mark, if the policy asks for one and there is a target.
//
// Write: the samples go into the channel whole; a full channel (Write of
// the target returns 0) means waiting 50 ms of loop time and trying again
// with the rest. A negative result abandons the rest of the block, which
// counts as written. `notify` (a natural pause) travels with the block's
// first write only. A stop during the wait ends Write with false. What a
// stop does to the channel (reset: what it holds is dropped; at most once
// per run) is the policy's `on_stop`.
//
// Hold: returns at once when not paused; a paused worker looks at the flag
// again every 50 ms of loop time (so a virtual-time test sees playback go
// on at a fixed time after Resume). False when stopped.
//
// Threads: Start, Stop and IsRunning on the main thread; Pause and Resume
// from any thread; Hold, Write, Notify and StopRequested only from inside
// the body, on the worker's thread (started with MessageLoop::StartThread,
// waits only through MessageLoop::WaitFor).
// Lifetime: `loop` must outlive the worker; the target given to Start
// must outlive the run (until Stop, the next Start or destruction).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <thread>

namespace bw {

class ChannelTarget;
class MessageLoop;

inline constexpr uint32_t kChannelFullRetryMs = 50;

class SourceWorker {
 public:
  enum class OnStop {
    kKeepChannel,  // what was written plays out
    kResetIfCut,   // reset when the stop cut a Write short
    kReset,        // every stopped run resets its channel
  };
  struct Policy {
    bool end_mark = true;  // written after every run, stopped or not
    OnStop on_stop = OnStop::kReset;
  };

  SourceWorker(MessageLoop& loop, Policy policy)
      : loop_(loop), policy_(policy) {}
  ~SourceWorker() { Stop(); }
  SourceWorker(const SourceWorker&) = delete;
  SourceWorker& operator=(const SourceWorker&) = delete;

  // Stops a run in progress, resumes, then runs `body` on a thread of its
  // own, writing into `target` (null: nowhere, and no end mark).
  void Start(ChannelTarget* target, std::function<void()> body);
  // Ends the run at once and waits for the thread; harmless when idle.
  void Stop();
  void Pause() { paused_ = true; }
  void Resume() { paused_ = false; }
  // From Start until the run has ended (after its end mark) or stopped.
  bool IsRunning() const { return running_; }

  // For the body. Without a target Write takes everything at once.
  bool Hold();
  bool Write(std::span<const std::byte> bytes, bool notify);
  bool Write(std::span<const int16_t> samples, bool notify) {
    return Write(std::as_bytes(samples), notify);
  }
  // A natural pause at this point of the stream, without audio.
  void Notify();
  bool StopRequested() const { return stop_.stop_requested(); }
  bool HasTarget() const { return target_ != nullptr; }

 private:
  void Run(std::stop_token stop, const std::function<void()>& body);
  void ResetOnce();

  MessageLoop& loop_;
  const Policy policy_;
  ChannelTarget* target_ = nullptr;  // changed only while no thread runs
  // The running thread's own.
  std::stop_token stop_;
  bool reset_ = false;
  std::atomic<bool> paused_{false};
  std::atomic<bool> running_{false};
  std::jthread thread_;  // last: joined before anything above is destroyed
};

}  // namespace bw
