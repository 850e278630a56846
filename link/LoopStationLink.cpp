#include "link/LoopStationLink.h"

#include <chrono>

#include "platform/MessageIds.h"

namespace bw {

bool LoopStationLink::Enter() {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  ++in_flight_;
  return true;
}

void LoopStationLink::Leave() {
  std::lock_guard lock(mutex_);
  --in_flight_;
}

bool LoopStationLink::QueryStatus(StationStatus& status) {
  if (!Enter()) return false;
  loop_.SendPayload(WM_STATUS_QUERY, 0, 0, status);
  Leave();
  return true;
}

bool LoopStationLink::RemoteCommand(RemoteCommandCode code, int value,
                                    const std::string& text) {
  if (!Enter()) return false;
  const std::string& argument = text;  // the handler sees it as const
  loop_.SendPayload(WM_REMOTE_COMMAND, static_cast<uintptr_t>(code), value,
                    argument);
  Leave();
  return true;
}

void LoopStationLink::Open() {
  std::lock_guard lock(mutex_);
  open_ = true;
}

bool LoopStationLink::Close(uint32_t timeout_ms) {
  {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  auto idle = [this] {
    std::lock_guard lock(mutex_);
    return in_flight_ == 0;
  };
  // Real time: the callers are real threads, whatever clock the loop keeps.
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!idle()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    loop_.DispatchOnly(WM_STATUS_QUERY, idle, 1);
    loop_.DispatchOnly(WM_REMOTE_COMMAND, idle, 1);
  }
  return true;
}

}  // namespace bw
