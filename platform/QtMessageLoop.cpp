#include "platform/QtMessageLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <utility>

namespace bw {

QtMessageLoop::QtMessageLoop()
    : context_(std::make_unique<QObject>()),
      tick_base_(static_cast<uint32_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now().time_since_epoch())
              .count())) {
  since_start_.start();
  due_timer_ = std::make_unique<QTimer>();
  due_timer_->setSingleShot(true);
  due_timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(due_timer_.get(), &QTimer::timeout, context_.get(),
                   [this] { AndThenDrain([this] { OnDue(); }); });
}

QtMessageLoop::~QtMessageLoop() {
  timers_.clear();
  due_timer_.reset();
}

int QtMessageLoop::Run() { return QCoreApplication::exec(); }

void QtMessageLoop::Quit(int code) { QCoreApplication::exit(code); }

void QtMessageLoop::Wake() {
  // Posted on the main thread while a drain is still to come before Qt
  // sleeps again: nothing to wake. (drains_ahead_ belongs to the main
  // thread: other threads must not even read it.)
  if (IsMainThread() && drains_ahead_ > 0) return;
  if (wake_pending_.exchange(true)) return;  // a drain is coming anyway
  QMetaObject::invokeMethod(
      context_.get(),
      [this] {
        wake_pending_ = false;
        if (selective_ == 0) Drain();
      },
      Qt::QueuedConnection);
}

void QtMessageLoop::Drain() {
  ++drains_ahead_;
  int handled = 1;
  for (int round = 0; round < 4 && handled > 0; ++round)
    handled = DispatchQueued();
  --drains_ahead_;
  // Handlers that keep posting get a wake-up of their own.
  if (handled > 0 && HasQueued()) Wake();
}

void QtMessageLoop::AndThenDrain(const std::function<void()>& callback) {
  ++drains_ahead_;
  callback();
  --drains_ahead_;
  if (selective_ == 0) {
    Drain();
  } else if (HasQueued()) {
    Wake();
  }
}

void QtMessageLoop::PostDelayed(uint32_t delay_ms, std::function<void()> call) {
  {
    std::lock_guard lock(delayed_mutex_);
    delayed_.emplace(std::make_tuple(NowMs() + delay_ms, delayed_seq_++),
                     std::move(call));
  }
  if (IsMainThread()) {
    Arm(true);
  } else {  // the QTimer belongs to the main thread
    QMetaObject::invokeMethod(
        context_.get(), [this] { Arm(true); }, Qt::QueuedConnection);
  }
}

void QtMessageLoop::SetTimer(uint32_t id, uint32_t period_ms) {
  const uint32_t period = std::max<uint32_t>(period_ms, 1);
  timers_[id] = {period, NowMs() + period};
  Arm(true);
}

void QtMessageLoop::KillTimer(uint32_t id) {
  timers_.erase(id);  // an armed wake-up that finds nothing due is harmless
}

void QtMessageLoop::Arm(bool only_if_earlier) {
  uint64_t earliest = UINT64_MAX;
  for (const auto& [id, timer] : timers_)
    earliest = std::min(earliest, timer.next_due);
  {
    std::lock_guard lock(delayed_mutex_);
    if (!delayed_.empty())
      earliest = std::min(earliest, std::get<0>(delayed_.begin()->first));
  }
  if (earliest == UINT64_MAX) {
    due_timer_->stop();
    return;
  }
  const uint64_t slot = earliest + kSlackMs;
  if (only_if_earlier && due_timer_->isActive() && armed_for_ <= slot) return;
  const uint64_t now = NowMs();
  armed_for_ = slot;
  due_timer_->start(std::chrono::milliseconds(slot > now ? slot - now : 0));
}

void QtMessageLoop::OnDue() {
  const uint64_t now = NowMs();
  for (auto& [id, timer] : timers_) {
    if (timer.next_due > now) continue;
    PostTimer(id);
    timer.next_due += timer.period_ms;
    if (timer.next_due <= now) timer.next_due = now + timer.period_ms;
  }
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(delayed_mutex_);
    while (!delayed_.empty() && std::get<0>(delayed_.begin()->first) <= now) {
      due.push_back(std::move(delayed_.begin()->second));
      delayed_.erase(delayed_.begin());
    }
  }
  for (auto& call : due) PostCall(std::move(call));
  Arm();
}

void QtMessageLoop::DoPump(uint32_t ms) {
  // Inside a handler: every post must wake the nested processEvents.
  const int drains_ahead = std::exchange(drains_ahead_, 0);
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    DispatchQueued();
    QCoreApplication::processEvents(
        QEventLoop::WaitForMoreEvents,
        static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
  }
  DispatchQueued();
  drains_ahead_ = drains_ahead;
}

bool QtMessageLoop::DispatchOnly(uint32_t id, const std::function<bool()>& done,
                                 uint32_t timeout_ms) {
  // Qt's own events (timers, delayed posts) still run, but they only queue;
  // of the queue only `id` is handled here.
  const int drains_ahead = std::exchange(drains_ahead_, 0);
  QDeadlineTimer deadline(timeout_ms);
  ++selective_;
  while (!done()) {
    if (DispatchFirst(id)) continue;
    if (deadline.hasExpired()) break;
    std::unique_lock lock(queue_mutex_);
    queue_cv_.wait_for(lock, std::chrono::milliseconds(5));
    lock.unlock();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  --selective_;
  drains_ahead_ = drains_ahead;
  Wake();  // what was skipped is handled once the caller returns to the loop
  return done();
}

uint32_t QtMessageLoop::Tick() const {
  // The sum wraps modulo 2^32: a base of 0xFFFFFF00 plus 0x200 elapsed gives 0x100.
  return tick_base_ + static_cast<uint32_t>(since_start_.elapsed());
}

std::time_t QtMessageLoop::Now() const { return std::time(nullptr); }

std::jthread QtMessageLoop::StartThread(
    std::function<void(std::stop_token)> body) {
  return std::jthread(std::move(body));
}

bool QtMessageLoop::WaitFor(std::stop_token stop, uint32_t ms) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  return !cv.wait_for(lock, stop, std::chrono::milliseconds(ms), [] {
    return false;
  }) && !stop.stop_requested();
}

}  // namespace bw
