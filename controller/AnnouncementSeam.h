// AnnouncementSeam: what the repeater controller asks of the announcement
// runner (scheduled announcements, the activity monitor, the event list).
// The defaults do nothing: no announcement ever runs, no event exists.
//
// Threads: main thread only. The controller calls these from inside its own
// handlers; an implementation may call back into the controller
// (SetChannelBusy, UpdateTransmitter, SendID, ...) from any of them.
#pragma once

#include <string>
#include <vector>

namespace bw {

class AnnouncementSeam {
 public:
  virtual ~AnnouncementSeam() = default;

  // An announcement is playing or paused (read by SendID and by the end of
  // channel 2's hang).
  virtual bool IsAnnouncementRunning() const { return false; }
  // Channel 2's hang ended while an announcement was running: log
  // "Announcement complete", identify if due. The controller clears the
  // channel's busy flag and updates the transmitter right after.
  virtual void OnAnnouncementEnded() {}
  // The receiver became active or inactive (after the controller's own
  // carrier handling); the activity monitor's input.
  virtual void UpdateActivity(bool /*carrier*/) {}
  // Each controller tick (100 ms), after the end of the tail: the
  // auto-pause limit of a running announcement.
  virtual void CheckAutoPause() {}
  // Each controller tick, last: refresh the activity display.
  virtual void UpdateActivityDisplay() {}

  // Remote commands. 103 with 0 and 106 stop the running announcement;
  // 104 runs the event at `index` of the event list, 105 the event named
  // `name` (any letter case).
  virtual void StopAnnouncement() {}
  virtual void RunEventAt(int /*index*/) {}
  virtual void RunEventNamed(const std::string& /*name*/) {}

  // For the status snapshot: every event's name in list order, and the
  // next event due as "Next Event: NAME [WHEN]" ("" when none).
  virtual std::vector<std::string> EventNames() const { return {}; }
  virtual std::string NextEventText() const { return {}; }
};

}  // namespace bw
