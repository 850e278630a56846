#include "platform/QtMessageLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <chrono>

namespace bw {

QtMessageLoop::QtMessageLoop()
    : context_(std::make_unique<QObject>()),
      tick_base_(static_cast<uint32_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now().time_since_epoch())
              .count())) {
  since_start_.start();
}

QtMessageLoop::~QtMessageLoop() { timers_.clear(); }

int QtMessageLoop::Run() { return QCoreApplication::exec(); }

void QtMessageLoop::Quit(int code) { QCoreApplication::exit(code); }

void QtMessageLoop::Wake() {
  QMetaObject::invokeMethod(
      context_.get(),
      [this] {
        if (selective_ == 0) DispatchQueued();
      },
      Qt::QueuedConnection);
}

void QtMessageLoop::PostDelayed(uint32_t delay_ms, std::function<void()> call) {
  // QTimer must be armed on the main thread; hop there first.
  QMetaObject::invokeMethod(
      context_.get(),
      [this, delay_ms, call = std::move(call)]() mutable {
        QTimer::singleShot(std::chrono::milliseconds(delay_ms),
                           Qt::PreciseTimer, context_.get(),
                           [this, call = std::move(call)]() mutable {
                             PostCall(std::move(call));
                           });
      },
      Qt::QueuedConnection);
}

void QtMessageLoop::SetTimer(uint32_t id, uint32_t period_ms) {
  auto& timer = timers_[id];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, context_.get(),
                     [this, id] { PostTimer(id); });
  }
  timer->start(std::chrono::milliseconds(std::max<uint32_t>(period_ms, 1)));
}

void QtMessageLoop::KillTimer(uint32_t id) { timers_.erase(id); }

void QtMessageLoop::DoPump(uint32_t ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    DispatchQueued();
    QCoreApplication::processEvents(
        QEventLoop::WaitForMoreEvents,
        static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
  }
  DispatchQueued();
}

bool QtMessageLoop::DispatchOnly(uint32_t id, const std::function<bool()>& done,
                                 uint32_t timeout_ms) {
  // Qt's own events (timers, delayed posts) still run, but they only queue;
  // of the queue only `id` is handled here.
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
  Wake();  // what was skipped is handled once the caller returns to the loop
  return done();
}

uint32_t QtMessageLoop::Tick() const {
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
