// StationStatus: a snapshot of what the station is doing, filled by the
// repeater controller on the main thread and read by whoever shows it (the
// web control page, the JSON view, the status panel).
//
// A plain value: copying it takes nothing from the controller, and it holds
// no reference into controller state.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace bw {

struct StationStatus {
  // Wall-clock seconds since 1970 (UTC); 0 = never.
  std::time_t last_transmission = 0;  // the last key-up
  std::time_t last_identification = 0;

  std::vector<std::string> event_names;  // every scheduled event, list order
  std::string next_event_text;           // "Next Event: NAME [WHEN]", or empty
  std::string patch_state_text;          // "Idle", "Ready", "Connecting", ...

  bool transmitter_enabled = true;
  bool announcements_enabled = false;  // AnncEnabled
  bool forward_patch_enabled = false;  // APFwdEnabled
  bool reverse_patch_enabled = false;  // APRevEnabled

  // For the JSON view.
  std::string callsign;
  std::string mode_text;  // "Repeater", "Simplex Repeater", ...
  bool transmitter_keyed = false;
  bool carrier_present = false;
  int patch_state = 0;  // 0 idle, 1 ready, 2 connecting, 3 active, 4 ringing
};

}  // namespace bw
