// LoopStationLink: the StationLink of the running station. Each call is
// sent synchronously through the message loop (WM_STATUS_QUERY,
// WM_REMOTE_COMMAND, as RemoteCommand.h describes) and so runs on the main
// thread while the calling server thread waits.
//
// Close, on the main thread, makes every later call fail at once and
// handles the messages of the calls already waiting, so that a server
// thread waiting for the station is never left behind when the server
// stops.
//
// Threads: QueryStatus and RemoteCommand from any thread but the main
// thread's handler of these messages; Open and Close on the main thread.
// Lifetime: `loop` is borrowed and must outlive the link.
#pragma once

#include <mutex>

#include "link/StationLink.h"
#include "platform/MessageLoop.h"

namespace bw {

class LoopStationLink final : public StationLink {
 public:
  explicit LoopStationLink(MessageLoop& loop) : loop_(loop) {}

  bool QueryStatus(StationStatus& status) override;
  bool RemoteCommand(RemoteCommandCode code, int value,
                     const std::string& text) override;

  // Lets calls through again.
  void Open();
  // Refuses new calls and handles those under way; gives up after
  // `timeout_ms` of real time. True when no call is left waiting.
  bool Close(uint32_t timeout_ms);

 private:
  bool Enter();
  void Leave();

  MessageLoop& loop_;
  std::mutex mutex_;
  bool open_ = true;   // guarded by mutex_
  int in_flight_ = 0;  // guarded by mutex_
};

}  // namespace bw
