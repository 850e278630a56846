// StopSignals: SIGINT and SIGTERM end the station's loop. The signal
// handler only writes a byte into a pipe; the loop watches the pipe's
// other end (QSocketNotifier), so the station sleeps until a signal comes
// instead of looking for one every few milliseconds.
// Threads: construct on the main thread after QCoreApplication; one per
// process.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace bw {

class StopSignals {
 public:
  // `stop` runs on the main thread, once per signal.
  explicit StopSignals(std::function<void()> stop);
  ~StopSignals();  // the signals get their default action back
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace bw
