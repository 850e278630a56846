#include "platform/MessageLoop.h"

#include <atomic>
#include <future>

#include "platform/MessageIds.h"

namespace bw {

namespace {
// One guard for the whole program, whichever loop pumps.
std::atomic<bool> g_pumping{false};
}  // namespace

MessageLoop::MessageLoop() : main_(std::this_thread::get_id()) {}

void MessageLoop::SetHandler(MessageHandler handler) {
  handler_ = std::move(handler);
}

void MessageLoop::Enqueue(const Message& message) {
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back({message, nullptr, nullptr});
  }
  queue_cv_.notify_all();
  Wake();
}

void MessageLoop::Post(uint32_t id, uintptr_t wparam, intptr_t lparam) {
  Enqueue({id, wparam, lparam});
}

void MessageLoop::PostCall(std::function<void()> call) {
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back({{}, nullptr, std::move(call)});
  }
  queue_cv_.notify_all();
  Wake();
}

void MessageLoop::Run(Entry& e) {
  if (e.call) {
    e.call();
    return;
  }
  Dispatch(e.message);
  if (e.done) e.done();
}

void MessageLoop::PostTimer(uint32_t id) {
  {
    std::lock_guard lock(queue_mutex_);
    for (const Entry& e : queue_) {
      if (!e.call && e.message.id == WM_TIMER && e.message.wparam == id) return;
    }
    queue_.push_back({{WM_TIMER, id, 0}, nullptr, nullptr});
  }
  queue_cv_.notify_all();
  Wake();
}

void MessageLoop::Send(uint32_t id, uintptr_t wparam, intptr_t lparam) {
  const Message message{id, wparam, lparam};
  if (IsMainThread()) {
    Dispatch(message);
    return;
  }
  std::promise<void> handled;
  std::future<void> wait = handled.get_future();
  const bool counted = IsCountedThread();
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back({message,
                      [this, &handled, counted] {
                        if (counted) SenderRejoinsBusy();
                        handled.set_value();
                      },
                      nullptr});
  }
  queue_cv_.notify_all();
  Wake();
  // Only now, with the message queued, may the loop see this thread idle.
  if (counted) SenderLeavesBusy();
  wait.wait();
}

bool MessageLoop::Pump(uint32_t ms) {
  bool expected = false;
  if (!g_pumping.compare_exchange_strong(expected, true)) return false;
  DoPump(ms);
  g_pumping = false;
  return true;
}

void MessageLoop::Dispatch(const Message& message) {
  if (handler_) handler_(message);
}

int MessageLoop::DispatchQueued() {
  // One at a time, so that a handler that dispatches selectively (a mixer
  // waiting for its buffers) still finds everything that is queued.
  size_t count;
  {
    std::lock_guard lock(queue_mutex_);
    count = queue_.size();
  }
  int handled = 0;
  for (; count > 0; --count) {
    Entry e;
    {
      std::lock_guard lock(queue_mutex_);
      if (queue_.empty()) break;
      e = std::move(queue_.front());
      queue_.pop_front();
    }
    Run(e);
    ++handled;
  }
  return handled;
}

bool MessageLoop::DispatchFirst(uint32_t id) {
  Entry found;
  {
    std::lock_guard lock(queue_mutex_);
    auto it = queue_.begin();
    while (it != queue_.end() && !it->call && it->message.id != id) ++it;
    if (it == queue_.end()) return false;
    found = std::move(*it);
    queue_.erase(it);
  }
  Run(found);
  return true;
}

bool MessageLoop::HasQueued() {
  std::lock_guard lock(queue_mutex_);
  return !queue_.empty();
}

}  // namespace bw
