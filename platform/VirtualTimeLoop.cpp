#include "platform/VirtualTimeLoop.h"

#include <algorithm>

#include "platform/MessageIds.h"

namespace bw {

namespace {
// Set on the threads started by a VirtualTimeLoop.
thread_local bool t_source_thread = false;
}  // namespace

VirtualTimeLoop::VirtualTimeLoop(std::time_t start_clock, uint32_t start_tick)
    : clock_base_(start_clock), tick_base_(start_tick) {}

VirtualTimeLoop::~VirtualTimeLoop() = default;

uint32_t VirtualTimeLoop::Tick() const {
  // The sum wraps at 2^32: a start of 0xFFFFFFF0 plus 32 ms gives 0x10.
  return tick_base_ + static_cast<uint32_t>(now_ms_.load());
}

std::time_t VirtualTimeLoop::Now() const {
  return clock_base_ + static_cast<std::time_t>(now_ms_.load() / 1000);
}

void VirtualTimeLoop::PostDelayed(uint32_t delay_ms,
                                  std::function<void()> call) {
  {
    std::lock_guard lock(mutex_);
    delayed_.emplace(std::make_tuple(now_ms_.load() + delay_ms, next_seq_++),
                     std::move(call));
  }
  cv_.notify_all();
}

void VirtualTimeLoop::SetTimer(uint32_t id, uint32_t period_ms) {
  // A period of 0 would be due again at the same moment forever, and RunFor would never reach its
  // target.
  period_ms = std::max<uint32_t>(period_ms, 1);
  timers_[id] = Timer{now_ms_.load() + period_ms, period_ms};
}

void VirtualTimeLoop::KillTimer(uint32_t id) { timers_.erase(id); }

std::jthread VirtualTimeLoop::StartThread(
    std::function<void(std::stop_token)> body) {
  {
    std::lock_guard lock(mutex_);
    ++busy_;  // counted before it exists, so no step can slip in between
  }
  return std::jthread([this, body = std::move(body)](std::stop_token stop) {
    t_source_thread = true;
    body(stop);
    {
      std::lock_guard lock(mutex_);
      --busy_;
    }
    cv_.notify_all();
  });
}

bool VirtualTimeLoop::WaitFor(std::stop_token stop, uint32_t ms) {
  std::unique_lock lock(mutex_);
  Waiter waiter{now_ms_.load() + ms};
  auto it = waiters_.emplace(waiter.due, &waiter);
  // A waiting thread no longer holds time back; the notify lets the driving thread see the lower
  // count.
  if (t_source_thread) --busy_;
  cv_.notify_all();
  cv_.wait(lock, stop, [&waiter] { return waiter.woken; });
  if (waiter.woken) return true;  // AdvanceOne removed it and counted us busy
  // Stopped before its time came: the entry points at a local variable, so it must go before the
  // return.
  waiters_.erase(it);
  if (t_source_thread) ++busy_;
  return false;
}

bool VirtualTimeLoop::IsCountedThread() const { return t_source_thread; }

void VirtualTimeLoop::SenderLeavesBusy() {
  {
    std::lock_guard lock(mutex_);
    --busy_;
  }
  cv_.notify_all();
}

void VirtualTimeLoop::SenderRejoinsBusy() {
  std::lock_guard lock(mutex_);
  ++busy_;
}

void VirtualTimeLoop::Wake() {
  {
    std::lock_guard lock(mutex_);
  }  // a waiter is either before its check or waiting
  cv_.notify_all();
}

void VirtualTimeLoop::WaitForSourceThreads(bool or_queued) {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [&] { return busy_ == 0 || (or_queued && HasQueued()); });
}

void VirtualTimeLoop::Settle() {
  for (;;) {
    WaitForSourceThreads(/*or_queued=*/true);
    if (DispatchQueued() > 0) continue;
    // A thread may have queued a message just before it went idle, so both conditions are checked
    // again together under the lock.
    std::lock_guard lock(mutex_);
    if (busy_ == 0 && !HasQueued()) return;
  }
}

bool VirtualTimeLoop::AdvanceOne(uint64_t target) {
  std::unique_lock lock(mutex_);
  uint64_t due = UINT64_MAX;
  if (!delayed_.empty())
    due = std::min(due, std::get<0>(delayed_.begin()->first));
  if (!waiters_.empty()) due = std::min(due, waiters_.begin()->first);
  for (const auto& [id, timer] : timers_) due = std::min(due, timer.due);
  if (due > target) return false;
  now_ms_ = std::max(now_ms_.load(), due);

  std::vector<std::function<void()>> ready;
  while (!delayed_.empty() && std::get<0>(delayed_.begin()->first) <= due) {
    ready.push_back(std::move(delayed_.begin()->second));
    delayed_.erase(delayed_.begin());
  }
  while (!waiters_.empty() && waiters_.begin()->first <= due) {
    waiters_.begin()->second->woken = true;
    ++busy_;
    waiters_.erase(waiters_.begin());
  }
  lock.unlock();
  cv_.notify_all();
  for (auto& call : ready) PostCall(std::move(call));
  for (auto& [id, timer] : timers_) {
    if (timer.due > due) continue;
    timer.due = due + timer.period;
    PostTimer(id);
  }
  return true;
}

void VirtualTimeLoop::RunFor(uint64_t ms) {
  const uint64_t target = now_ms_.load() + ms;
  for (;;) {
    Settle();
    if (!AdvanceOne(target)) break;
  }
  // Covers the rest after the last event: RunFor(250) with a 100 ms timer stops at 100 and 200,
  // then jumps to 250.
  now_ms_ = std::max(now_ms_.load(), target);
  Settle();
}

bool VirtualTimeLoop::DispatchOnly(uint32_t id,
                                   const std::function<bool()>& done,
                                   uint32_t timeout_ms) {
  const uint64_t deadline = now_ms_.load() + timeout_ms;
  for (;;) {
    while (!done() && DispatchFirst(id)) {
    }
    if (done()) return true;
    WaitForSourceThreads(/*or_queued=*/false);
    if (DispatchFirst(id)) continue;
    if (!AdvanceOne(deadline)) break;
  }
  now_ms_ = std::max(now_ms_.load(), deadline);
  return done();
}

}  // namespace bw
