#include "platform/MessageLoop.h"

#include <atomic>
#include <future>
#include <utility>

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
  EnqueueWith(message, {}, nullptr);
}

void MessageLoop::EnqueueWith(const Message& message, const Payload& payload,
                              std::shared_ptr<void> owned) {
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back({message, nullptr, nullptr, payload, std::move(owned)});
  }
  queue_cv_.notify_all();
  Wake();
}

Registration MessageLoop::On(uint32_t id, MessageHandler handler) {
  return Claim(false, id,
               [handler = std::move(handler)](const Message& m,
                                              const Payload&) { handler(m); });
}

Registration MessageLoop::OnTimer(uint32_t timer_id,
                                  std::function<void()> handler) {
  return Claim(true, timer_id,
               [handler = std::move(handler)](const Message&, const Payload&) {
                 handler();
               });
}

Registration MessageLoop::Claim(bool timer, uint32_t id, RouteHandler handler) {
  auto& routes = timer ? timer_routes_ : routes_;
  if (id == WM_TIMER && !timer) return {};
  if (routes.count(id) != 0) return {};
  const uint64_t serial = next_serial_++;
  routes[id] = {serial, std::make_shared<RouteHandler>(std::move(handler))};
  return Registration(this, timer, id, serial);
}

void MessageLoop::Release(bool timer, uint32_t id, uint64_t serial) {
  auto& routes = timer ? timer_routes_ : routes_;
  auto it = routes.find(id);
  if (it == routes.end() || it->second.serial != serial) return;
  routes.erase(it);
  if (timer) KillTimer(id);
}

Registration& Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    Cancel();
    loop_ = std::exchange(other.loop_, nullptr);
    timer_ = other.timer_;
    id_ = other.id_;
    serial_ = other.serial_;
  }
  return *this;
}

void Registration::Cancel() {
  if (loop_ == nullptr) return;
  std::exchange(loop_, nullptr)->Release(timer_, id_, serial_);
}

void MessageLoop::Post(uint32_t id, uintptr_t wparam, intptr_t lparam) {
  Enqueue({id, wparam, lparam});
}

void MessageLoop::PostCall(std::function<void()> call) {
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back({{}, nullptr, std::move(call), {}, nullptr});
  }
  queue_cv_.notify_all();
  Wake();
}

void MessageLoop::Run(Entry& e) {
  if (e.call) {
    e.call();
    return;
  }
  Dispatch(e.message, e.payload);
  if (e.done) e.done();
}

void MessageLoop::PostTimer(uint32_t id) {
  {
    std::lock_guard lock(queue_mutex_);
    for (const Entry& e : queue_) {
      if (!e.call && e.message.id == WM_TIMER && e.message.wparam == id) return;
    }
    queue_.push_back({{WM_TIMER, id, 0}, nullptr, nullptr, {}, nullptr});
  }
  queue_cv_.notify_all();
  Wake();
}

void MessageLoop::Send(uint32_t id, uintptr_t wparam, intptr_t lparam) {
  SendWith({id, wparam, lparam}, {}, nullptr);
}

void MessageLoop::SendWith(const Message& message, const Payload& payload,
                           std::shared_ptr<void> owned) {
  if (IsMainThread()) {
    Dispatch(message, payload);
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
                      nullptr, payload, std::move(owned)});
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

void MessageLoop::Dispatch(const Message& message, const Payload& payload) {
  const auto& routes = message.id == WM_TIMER ? timer_routes_ : routes_;
  const uint32_t key = message.id == WM_TIMER
                           ? static_cast<uint32_t>(message.wparam)
                           : message.id;
  if (auto it = routes.find(key); it != routes.end()) {
    // A copy: the handler may cancel its own registration.
    const std::shared_ptr<RouteHandler> handler = it->second.handler;
    (*handler)(message, payload);
    return;
  }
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
      // A handler may itself take entries, for example through DispatchOnly, so fewer than `count`
      // can be left.
      if (queue_.empty()) break;
      e = std::move(queue_.front());
      queue_.pop_front();
    }
    // Run without the lock, since handlers post messages and queue_mutex_ is not recursive.
    Run(e);
    ++handled;
  }
  return handled;
}

bool MessageLoop::DispatchFirst(uint32_t id) {
  Entry found;
  {
    std::lock_guard lock(queue_mutex_);
    // Stops at the first entry that is a posted call or has the id: with A, a call and B queued,
    // asking for B runs the call first and leaves A in place.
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
