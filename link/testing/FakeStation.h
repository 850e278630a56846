// FakeStation: a station that the web control link can talk to in tests.
// It keeps the few flags the control page shows and changes, records every
// remote command it gets, and answers either directly (as a StationLink)
// or, once Answer has registered it, the two messages of a MessageLoop.
// Threads: as a StationLink from any thread, under its lock; the loop's
// handlers run on the loop's thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "link/StationLink.h"
#include "platform/MessageIds.h"
#include "platform/MessageLoop.h"

namespace bw {

struct RecordedCommand {
  int code = 0;
  int value = 0;
  std::string text;
  bool operator==(const RecordedCommand&) const = default;
};

class FakeStation final : public StationLink {
 public:
  FakeStation() {
    status_.callsign = "W1AW";
    status_.patch_state_text = "Idle";
    status_.transmitter_enabled = true;
    status_.announcements_enabled = true;
  }

  // Answers WM_STATUS_QUERY and WM_REMOTE_COMMAND on `loop` from now on.
  void Answer(MessageLoop& loop) {
    query_ = loop.On<StationStatus>(
        WM_STATUS_QUERY, [this](const Message&, StationStatus* status) {
          if (status) QueryStatus(*status);
        });
    command_ = loop.On<const std::string>(
        WM_REMOTE_COMMAND, [this](const Message& m, const std::string* text) {
          RemoteCommand(static_cast<RemoteCommandCode>(m.wparam),
                        static_cast<int>(m.lparam), text ? *text : "");
        });
  }

  bool QueryStatus(StationStatus& status) override {
    std::lock_guard lock(mutex_);
    ++queries_;
    status = status_;
    return true;
  }

  bool RemoteCommand(RemoteCommandCode code, int value,
                     const std::string& text) override {
    std::lock_guard lock(mutex_);
    commands_.push_back({code, value, text});
    switch (code) {
      case kSetTransmitterEnabled:
        status_.transmitter_enabled = value != 0;
        break;
      case kSetAnnouncementsEnabled:
        status_.announcements_enabled = value != 0;
        break;
      case kSetForwardPatchEnabled:
        status_.forward_patch_enabled = value != 0;
        break;
      case kSetReversePatchEnabled:
        status_.reverse_patch_enabled = value != 0;
        break;
      default:
        break;
    }
    return true;
  }

  StationStatus Status() {
    std::lock_guard lock(mutex_);
    return status_;
  }
  void SetStatus(const StationStatus& status) {
    std::lock_guard lock(mutex_);
    status_ = status;
  }
  std::vector<RecordedCommand> TakeCommands() {
    std::lock_guard lock(mutex_);
    return std::exchange(commands_, {});
  }
  int Queries() {
    std::lock_guard lock(mutex_);
    return queries_;
  }

 private:
  std::mutex mutex_;
  StationStatus status_;                   // guarded by mutex_
  std::vector<RecordedCommand> commands_;  // guarded by mutex_
  int queries_ = 0;                        // guarded by mutex_
  Registration query_;
  Registration command_;
};

}  // namespace bw
