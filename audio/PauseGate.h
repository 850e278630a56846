// PauseGate: the paused flag of a sound source. The main thread sets and
// clears it; the source's thread holds at the gate between blocks.
//
// A held source looks at the flag again every 50 ms of loop time, so a
// virtual-time test sees it go on at a fixed time after Resume.
// Threads: Pause, Resume and IsPaused from any thread; Hold from the
// source's thread (started with loop.StartThread).
#pragma once

#include <atomic>
#include <stop_token>

namespace bw {

class MessageLoop;

class PauseGate {
 public:
  void Pause() { paused_ = true; }
  void Resume() { paused_ = false; }
  bool IsPaused() const { return paused_; }

  // Returns at once when not paused; else waits until resumed. Returns
  // false when `stop` is requested (at once, also during the wait).
  bool Hold(MessageLoop& loop, std::stop_token stop) const;

 private:
  std::atomic<bool> paused_{false};
};

}  // namespace bw
