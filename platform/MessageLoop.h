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
// Routing: a component claims the message ids and timer ids it owns (On,
// OnTimer) and keeps the Registration for as long as it handles them; each
// id has one owner at a time. Messages and timers that nobody claimed go
// to the fallback handler (SetHandler). Where a message carries more than
// two numbers (a status record to fill, a command's text) it travels as a
// typed payload (SendPayload, PostPayload) instead of a pointer in lparam.
//
// Threads: Post, PostDelayed, Send, SendPayload, PostPayload, Tick, Now,
// StartThread and WaitFor may be called from any thread; everything else
// (On, OnTimer and the registrations included) from the main thread only.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <typeinfo>

#include "platform/Registration.h"

namespace bw {

struct Message {
  uint32_t id = 0;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
};

using MessageHandler = std::function<void(const Message&)>;

// The typed object a message carries besides its two numbers.
struct Payload {
  void* object = nullptr;
  const std::type_info* type = nullptr;
  bool is_const = false;

  // The object as a T, or nullptr when it is none or of another type (or
  // const while T is not).
  template <typename T>
  T* As() const {
    using Bare = std::remove_cv_t<T>;
    if (object == nullptr || *type != typeid(Bare)) return nullptr;
    if (is_const && !std::is_const_v<T>) return nullptr;
    return static_cast<T*>(object);
  }
};

class MessageLoop {
 public:
  MessageLoop();
  virtual ~MessageLoop() = default;
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // The fallback handler: it gets every message and timer that no
  // registration claims. Set on the main thread before any message can
  // arrive; messages dispatched while none is set are dropped.
  void SetHandler(MessageHandler handler);

  // Claims message `id` for `handler` until the registration goes. An id
  // that already has an owner is refused: the registration is inactive and
  // the owner keeps it. WM_TIMER cannot be claimed (use OnTimer).
  Registration On(uint32_t id, MessageHandler handler);
  // The same with the message's payload as a T (nullptr when it carries
  // none, or one of another type).
  template <typename T>
  Registration On(uint32_t id,
                  std::function<void(const Message&, T* payload)> handler) {
    return Claim(
        false, id,
        [handler = std::move(handler)](const Message& m, const Payload& p) {
          handler(m, p.As<T>());
        });
  }
  // Claims timer `timer_id`: each WM_TIMER of it calls `handler`. Cancelling
  // the registration also kills the timer. Refused like On.
  Registration OnTimer(uint32_t timer_id, std::function<void()> handler);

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
  // Send with a payload that the handler sees by reference (On<T>); it
  // stays the caller's and need live only until Send returns.
  template <typename T>
  void SendPayload(uint32_t id, uintptr_t wparam, intptr_t lparam, T& payload) {
    SendWith({id, wparam, lparam}, MakePayload(payload), nullptr);
  }
  // Post with a payload that the message owns until it has been handled.
  template <typename T>
  void PostPayload(uint32_t id, uintptr_t wparam, intptr_t lparam, T payload) {
    auto owned = std::make_shared<T>(std::move(payload));
    EnqueueWith({id, wparam, lparam}, MakePayload(*owned), owned);
  }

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
  void Dispatch(const Message& message, const Payload& payload = {});

  std::mutex queue_mutex_;
  std::condition_variable queue_cv_;

 private:
  friend class Registration;
  using RouteHandler = std::function<void(const Message&, const Payload&)>;
  struct Route {
    uint64_t serial = 0;
    std::shared_ptr<RouteHandler> handler;  // shared: survives a Cancel
                                            // from inside itself
  };
  struct Entry {
    Message message;
    std::function<void()> done;  // set by Send: runs after handling
    std::function<void()> call;  // a posted call instead of a message
    Payload payload;
    std::shared_ptr<void> owned;  // keeps a posted payload alive
  };

  template <typename T>
  static Payload MakePayload(T& object) {
    return {const_cast<void*>(static_cast<const void*>(&object)),
            &typeid(std::remove_cv_t<T>), std::is_const_v<T>};
  }
  Registration Claim(bool timer, uint32_t id, RouteHandler handler);
  void Release(bool timer, uint32_t id, uint64_t serial);
  void SendWith(const Message& message, const Payload& payload,
                std::shared_ptr<void> owned);
  void EnqueueWith(const Message& message, const Payload& payload,
                   std::shared_ptr<void> owned);
  void Run(Entry& e);

  std::deque<Entry> queue_;                 // guarded by queue_mutex_
  MessageHandler handler_;                  // main thread only
  std::map<uint32_t, Route> routes_;        // main thread only
  std::map<uint32_t, Route> timer_routes_;  // main thread only
  uint64_t next_serial_ = 1;                // main thread only
  std::thread::id main_;
};

}  // namespace bw
