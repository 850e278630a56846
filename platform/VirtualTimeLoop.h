// VirtualTimeLoop: a MessageLoop whose time moves only when a test says so.
//
// RunFor advances the tick and the wall clock step by step to each due
// timer, delayed message (device completions) and source-thread wait, and
// before each step handles every queued message and lets every source
// thread started with StartThread catch up (run until it waits or ends).
// The result is deterministic: the same test gives the same sequence.
//
// Threads: the test drives it from the thread that constructed it. A
// source thread must not block on anything but WaitFor, a lock held only
// briefly, or Send; otherwise RunFor waits for it forever.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/MessageLoop.h"

namespace bw {

class VirtualTimeLoop final : public MessageLoop {
 public:
  // The wall clock starts at `start_clock`, the tick at `start_tick`.
  explicit VirtualTimeLoop(std::time_t start_clock = 1'700'000'000,
                           uint32_t start_tick = 0);
  ~VirtualTimeLoop() override;

  // Advances time by `ms`, handling everything that falls due on the way.
  void RunFor(uint64_t ms);
  // Handles what is queued now and lets source threads catch up; time
  // stands still.
  void Settle();
  // Milliseconds of virtual time since construction.
  uint64_t Elapsed() const { return now_ms_.load(); }

  void PostDelayed(uint32_t delay_ms, std::function<void()> call) override;
  void SetTimer(uint32_t id, uint32_t period_ms) override;
  void KillTimer(uint32_t id) override;
  bool DispatchOnly(uint32_t id, const std::function<bool()>& done,
                    uint32_t timeout_ms) override;
  uint32_t Tick() const override;
  std::time_t Now() const override;
  std::jthread StartThread(std::function<void(std::stop_token)> body) override;
  bool WaitFor(std::stop_token stop, uint32_t ms) override;

 protected:
  void Wake() override;
  bool IsCountedThread() const override;
  void SenderLeavesBusy() override;
  void SenderRejoinsBusy() override;
  void DoPump(uint32_t ms) override { RunFor(ms); }

 private:
  struct Timer {
    uint64_t due;
    uint32_t period;
  };
  struct Waiter {
    uint64_t due;
    bool woken = false;
  };

  // Waits until no source thread runs (or, with `or_queued`, until a
  // message is queued).
  void WaitForSourceThreads(bool or_queued);
  // Moves time to the earliest event not after `target` and fires all
  // events due then; false when there is none.
  bool AdvanceOne(uint64_t target);

  std::mutex mutex_;
  std::condition_variable_any cv_;
  std::atomic<uint64_t> now_ms_{0};
  const std::time_t clock_base_;
  const uint32_t tick_base_;
  int busy_ = 0;           // guarded by mutex_
  uint64_t next_seq_ = 0;  // guarded by mutex_
  std::map<std::tuple<uint64_t, uint64_t>, std::function<void()>>
      delayed_;                               // (due, seq)
  std::map<uint32_t, Timer> timers_;          // main thread only
  std::multimap<uint64_t, Waiter*> waiters_;  // guarded by mutex_
};

}  // namespace bw
