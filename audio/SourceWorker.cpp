#include "audio/SourceWorker.h"

#include <algorithm>

#include "audio/ChannelTarget.h"
#include "platform/MessageLoop.h"

namespace bw {

void SourceWorker::Start(ChannelTarget* target, std::function<void()> body) {
  Stop();
  target_ = target;
  paused_ = false;
  running_ = true;
  thread_ = loop_.StartThread([this, body = std::move(body)](
                                  std::stop_token stop) { Run(stop, body); });
}

void SourceWorker::Stop() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
  running_ = false;
}

void SourceWorker::Run(std::stop_token stop,
                       const std::function<void()>& body) {
  stop_ = stop;
  reset_ = false;
  body();
  if (stop.stop_requested() && policy_.on_stop == OnStop::kReset) ResetOnce();
  if (target_ && policy_.end_mark) target_->Write(nullptr, 0, true, false);
  running_ = false;
}

void SourceWorker::ResetOnce() {
  if (reset_ || !target_) return;
  reset_ = true;
  target_->Reset();
}

bool SourceWorker::Hold() {
  while (paused_) {
    if (!loop_.WaitFor(stop_, kChannelFullRetryMs)) return false;
  }
  return !stop_.stop_requested();
}

bool SourceWorker::Write(std::span<const std::byte> bytes, bool notify) {
  if (!target_) return !stop_.stop_requested();
  while (!bytes.empty()) {
    const int length =
        static_cast<int>(std::min<size_t>(bytes.size(), size_t{1} << 30));
    const int taken = target_->Write(bytes.data(), length, false, notify);
    notify = false;
    if (taken < 0) return true;  // the rest of this block is abandoned
    if (taken > 0) {
      bytes = bytes.subspan(static_cast<size_t>(taken));
      continue;
    }
    if (stop_.stop_requested() || !loop_.WaitFor(stop_, kChannelFullRetryMs)) {
      if (policy_.on_stop != OnStop::kKeepChannel) ResetOnce();
      return false;
    }
  }
  return true;
}

void SourceWorker::Notify() {
  if (target_) target_->Write(nullptr, 0, false, true);
}

}  // namespace bw
