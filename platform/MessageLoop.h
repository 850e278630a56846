// MessageLoop: the main thread's queue of messages and timers, and the time
// base of the whole station.
//
// One thread owns the station (the main thread: the one that constructed
// the loop). Every other thread reaches it only by Post or Send. Timers fire
// as WM_TIMER messages (wparam = timer id) through the same queue, so all
// handling happens in one order on the main thread.
//
// Two implementations: QtMessageLoop runs on Qt's event loop in the
// programs; VirtualTimeLoop advances time by hand in tests, so that an hour
// of station life runs in well under a second.
//
// Source threads (generators, players) are started with StartThread and do
// their timed waits with WaitFor, so that a virtual-time loop knows when
// they have caught up.
//
// Threads: Post, PostDelayed, Send, Tick, Now, StartThread and WaitFor may be
// called from any thread; everything else from the main thread only.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace bw {

struct Message {
  uint32_t id = 0;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
};

using MessageHandler = std::function<void(const Message&)>;

class MessageLoop {
 public:
  MessageLoop();
  virtual ~MessageLoop() = default;
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // The one handler of every message. Set on the main thread before any
  // message can arrive; messages dispatched while none is set are dropped.
  void SetHandler(MessageHandler handler);

  // Queues a message for the main thread and returns at once.
  void Post(uint32_t id, uintptr_t wparam = 0, intptr_t lparam = 0);
  // Runs `call` on the main thread `delay_ms` from now, in the queue's order.
  // Calls due at the same time run in the order they were posted. Calls are
  // plumbing (a device's pacing): DispatchOnly runs them too.
  virtual void PostDelayed(uint32_t delay_ms, std::function<void()> call) = 0;
  // The same, as soon as the queue gets to it.
  void PostCall(std::function<void()> call);
  // Has the main thread handle the message and waits until it has. Called
  // on the main thread, it calls the handler directly.
  void Send(uint32_t id, uintptr_t wparam = 0, intptr_t lparam = 0);

  // SetTimer semantics: a timer with the same id is replaced; it fires
  // every `period_ms` (at least 1 ms) until killed. A one-shot handler
  // kills its own timer. Killing an unknown id is harmless.
  virtual void SetTimer(uint32_t id, uint32_t period_ms) = 0;
  virtual void KillTimer(uint32_t id) = 0;

  // Handles messages for `ms` milliseconds and returns true. While a pump is
  // running anywhere in the program, a nested call returns false at once.
  bool Pump(uint32_t ms);

  // Handles only messages with this id (and posted calls), in order, until
  // `done` returns true or `timeout_ms` has passed; other messages stay
  // queued. Returns done().
  virtual bool DispatchOnly(uint32_t id, const std::function<bool()>& done,
                            uint32_t timeout_ms) = 0;

  // The wrapping 32-bit millisecond tick; compare with unsigned differences.
  virtual uint32_t Tick() const = 0;
  // Wall clock: whole seconds since 1970-01-01 00:00:00 UTC.
  virtual std::time_t Now() const = 0;

  // Starts a source thread. Its body must do every timed wait with WaitFor.
  virtual std::jthread StartThread(
      std::function<void(std::stop_token)> body) = 0;
  // Waits `ms` of loop time. Returns true when the time has passed and
  // false at once when `stop` is requested.
  virtual bool WaitFor(std::stop_token stop, uint32_t ms) = 0;

  bool IsMainThread() const { return std::this_thread::get_id() == main_; }

 protected:
  // Called whenever a message was queued, from the posting thread.
  virtual void Wake() = 0;
  // Whether the calling thread is one whose activity the loop tracks (a
  // virtual-time loop's source threads). Such a thread waiting in Send
  // stops counting as busy once its message is queued
  // (SenderLeavesBusy) and counts again when the main thread has handled
  // it (SenderRejoinsBusy, on the main thread).
  virtual bool IsCountedThread() const { return false; }
  virtual void SenderLeavesBusy() {}
  virtual void SenderRejoinsBusy() {}
  virtual void DoPump(uint32_t ms) = 0;

  // Dispatches every message queued now (not those queued meanwhile).
  // Returns how many it handled.
  int DispatchQueued();
  // Dispatches the first queued message with `id` or posted call; false
  // when there is none.
  bool DispatchFirst(uint32_t id);
  bool HasQueued();
  void Enqueue(const Message& message);
  // Posts WM_TIMER unless one for the same id is already waiting.
  void PostTimer(uint32_t id);
  void Dispatch(const Message& message);

  std::mutex queue_mutex_;
  std::condition_variable queue_cv_;

 private:
  struct Entry {
    Message message;
    std::function<void()> done;  // set by Send: runs after handling
    std::function<void()> call;  // a posted call instead of a message
  };
  void Run(Entry& e);

  std::deque<Entry> queue_;  // guarded by queue_mutex_
  MessageHandler handler_;   // main thread only
  std::thread::id main_;
};

}  // namespace bw
