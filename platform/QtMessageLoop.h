// QtMessageLoop: the MessageLoop of the programs, on Qt's event loop.
//
// Messages wait in the base class's queue; each Post wakes Qt's loop on
// the main thread, which drains the queue. Timers and delayed messages are
// QTimers owned by the main thread; a timer only queues WM_TIMER, so every
// handler runs from the one queue.
// Lifetime: construct it on the main thread after QCoreApplication.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <map>
#include <memory>

#include "platform/MessageLoop.h"

class QTimer;

namespace bw {

class QtMessageLoop final : public MessageLoop {
 public:
  QtMessageLoop();
  ~QtMessageLoop() override;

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
  std::unique_ptr<QObject> context_;  // lives on the main thread
  std::map<uint32_t, std::unique_ptr<QTimer>> timers_;
  QElapsedTimer since_start_;
  uint32_t tick_base_;
  int selective_ = 0;  // DispatchOnly calls in progress
};

}  // namespace bw
