// DtmfCommands: the touch-tone commands of the station. The keys the
// receiver's decoder hears (WM_DTMF_DIGIT) collect into a sequence; when
// the sequence is complete (at the carrier drop, which the controller
// reports, or, in the "Announcement Machine" mode, after DTMFGap ms
// without a key) it runs once: as a telephone number while the autopatch
// waits for one, as the trigger of a scheduled event (the event starts
// through WM_REMOTE_COMMAND 104), or as the station functions whose codes
// it equals, in the fixed order of kFunctions.
//
// Codes are compared exactly, byte for byte: "?" and "+" in a stored code
// are characters like any other, and since a decoder never reports them
// such a code never matches.
//
// With DTMFRecordTime > 0 the first key of a sequence also starts a
// recording of the transmit mixer, "rec_YYYYMMDDHHMMSS.wav" in APLogFolder,
// which ends after DTMFRecordTime seconds (timer 11) or at "RecordStop";
// keys during a recording do not extend it.
//
// Threads: main thread only. It claims WM_DTMF_DIGIT and timer 11 while it
// lives. Lifetime: everything in DtmfParts is borrowed and must outlive it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controller/DtmfSeam.h"
#include "platform/Registration.h"

namespace bw {

class ActivityLog;
class AnnouncementSeam;
class EventList;
class MessageLoop;
class OutputMixer;
class PatchSeam;
class SettingsOwner;
class StationControls;

struct DtmfParts {
  MessageLoop& loop;
  ActivityLog& log;
  SettingsOwner& settings;
  EventList& events;
  StationControls& station;
  AnnouncementSeam& announcements;  // "AnncDisable" stops the running one
  PatchSeam& patch;
  OutputMixer& transmit;  // records
};

class DtmfCommands final : public DtmfSeam {
 public:
  // The functions in the order they run when one sequence matches several.
  static constexpr std::array<std::string_view, 16> kFunctions = {
      "PatchClose",     "PatchOpen",       "PatchRevAnswer",  "PatchFwdDisable",
      "PatchFwdEnable", "PatchRevDisable", "PatchRevEnable",  "AnncEnable",
      "AnncDisable",    "RepeaterEnable",  "RepeaterDisable", "RecordStart",
      "RecordStop",     "RXControlCD",     "RXControlCTS",    "RXControlDSR"};
  // Keys kept per sequence; later ones are dropped (no code or number is
  // that long).
  static constexpr size_t kMaxDigits = 128;

  explicit DtmfCommands(DtmfParts parts);
  DtmfCommands(const DtmfCommands&) = delete;
  DtmfCommands& operator=(const DtmfCommands&) = delete;

  // A key heard by the decoder.
  void OnDigit(char key);

  // DtmfSeam: the sequence at the carrier drop, and the gap of the
  // "Announcement Machine" mode (the sequence runs once DTMFGap ms passed
  // without a key; "Ignoring unassigned DTMF sequence" when nothing runs).
  std::string TakeDigits() override;
  bool Dispatch(const std::string& digits) override {
    return DispatchDtmf(digits);
  }
  void CheckSequenceGap() override;

  // Runs a complete sequence; true when something was done (also when a
  // matching function's condition failed).
  bool DispatchDtmf(const std::string& sequence);
  // The names of the functions whose code equals `sequence`, joined by ",";
  // empty when none.
  std::string MatchDtmf(const std::string& sequence) const;
  // The "Command Received Up" or "... Down" signal, CW "R" when it cannot
  // play; nothing in the "Announcement Machine" mode.
  void ConfirmCommand(bool up);

  const std::string& Digits() const { return digits_; }

 private:
  void RunFunction(std::string_view name);
  void LogCommand(std::string_view name);
  void StartRecording();
  void StopRecording();
  void OnRecordTimer();

  DtmfParts parts_;
  std::string digits_;
  bool has_last_digit_ = false;
  uint32_t last_digit_ = 0;
  std::vector<Registration> claims_;  // last: given back first
};

}  // namespace bw
