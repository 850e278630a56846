// QtMessageLoop: the MessageLoop of the programs, on Qt's event loop.
//
// Messages wait in the base class's queue; a Post wakes Qt's loop on the
// main thread, which drains the queue (one wake-up however many posts came
// meanwhile, and what handlers post while it drains is handled in the same
// pass). A timer only queues WM_TIMER, so every handler runs from the one
// queue.
//
// Wake-ups: the timers and the delayed calls (the pacing of the simulated
// radio's devices) share one QTimer. It fires kSlackMs after the earliest
// of them is due and takes everything due by then: the station's 100 ms
// tick, its capture and its mixer, all started in the same step, so cost
// one wake-up, not three (plus one per hop). A timer or delayed call thus
// runs up to kSlackMs late, never early; periods do not drift (each next
// time is counted from the last due time, not from the firing).
// Lifetime: construct it on the main thread after QCoreApplication.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/MessageLoop.h"

class QTimer;

namespace bw {

class QtMessageLoop final : public MessageLoop {
 public:
  QtMessageLoop();
  ~QtMessageLoop() override;

  static constexpr uint32_t kSlackMs = 30;

  // Runs Qt's event loop until Quit; returns its exit code.
  int Run();
  void Quit(int code = 0);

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
  void DoPump(uint32_t ms) override;

 private:
  // Handles what is queued, including what the handlers post meanwhile
  // (a few rounds at most; the rest gets a wake-up of its own).
  void Drain();
  // Runs a Qt callback of ours (a timer) that may post, then drains:
  // its posts need no wake-up of their own.
  void AndThenDrain(const std::function<void()>& callback);
  // Main thread: queues the timers and calls that are due, then arms the
  // QTimer for the next.
  void OnDue();
  // Arms the QTimer for the earliest due time (main thread). With `earlier`,
  // only when that moved before the armed time.
  void Arm(bool only_if_earlier = false);
  uint64_t NowMs() const {
    return static_cast<uint64_t>(since_start_.elapsed());
  }

  std::unique_ptr<QObject> context_;  // lives on the main thread
  struct Periodic {
    uint32_t period_ms;
    uint64_t next_due;  // loop ms
  };
  std::map<uint32_t, Periodic> timers_;  // main thread
  QElapsedTimer since_start_;
  uint32_t tick_base_;
  int selective_ = 0;                      // DispatchOnly calls in progress
  std::atomic<bool> wake_pending_{false};  // a drain is queued in Qt's loop
  int drains_ahead_ = 0;  // main thread: a drain follows before Qt sleeps
  std::mutex delayed_mutex_;
  uint64_t delayed_seq_ = 0;  // guarded by delayed_mutex_
  std::map<std::tuple<uint64_t, uint64_t>, std::function<void()>>
      delayed_;  // (due ms, seq), guarded by delayed_mutex_
  std::unique_ptr<QTimer> due_timer_;  // main thread
  uint64_t armed_for_ = 0;             // main thread: when due_timer_ fires
};

}  // namespace bw
