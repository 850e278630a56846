#include "controller/DtmfCommands.h"

#include <ctime>

#include "audio/OutputMixer.h"
#include "controller/AnnouncementSeam.h"
#include "controller/ControllerTimers.h"
#include "controller/PatchSeam.h"
#include "controller/SettingsOwner.h"
#include "controller/StationControls.h"
#include "events/EventList.h"
#include "platform/ActivityLog.h"
#include "platform/MessageIds.h"
#include "platform/MessageLoop.h"

namespace bw {

namespace {

// WM_REMOTE_COMMAND: run the event of this row of the event list.
constexpr uintptr_t kRunEventAtRow = 104;
// The patch states the functions test.
constexpr int kPatchIdle = 0;
constexpr int kPatchReady = 1;  // waiting for a number
constexpr int kPatchRinging = 4;
constexpr bool kUp = true;
constexpr bool kDown = false;

bool HasName(std::string_view names, std::string_view name) {
  while (!names.empty()) {
    const size_t comma = names.find(',');
    if (names.substr(0, comma) == name) return true;
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 1);
  }
  return false;
}

std::string LocalStamp(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  const size_t n = std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
  return std::string(text, n);
}

}  // namespace

DtmfCommands::DtmfCommands(DtmfParts parts) : parts_(parts) {
  claims_.push_back(parts_.loop.On(WM_DTMF_DIGIT, [this](const Message& m) {
    OnDigit(static_cast<char>(m.wparam));
  }));
  claims_.push_back(
      parts_.loop.OnTimer(kDtmfRecordTimer, [this] { OnRecordTimer(); }));
}

void DtmfCommands::OnDigit(char key) {
  last_digit_ = parts_.loop.Tick();
  has_last_digit_ = true;
  if (digits_.size() < kMaxDigits) digits_.push_back(key);
  const StationSettings& s = parts_.settings.Settings();
  if (!parts_.station.IsRecorderBusy() && s.DTMFRecordTime > 0) {
    StartRecording();
    parts_.loop.KillTimer(kDtmfRecordTimer);
    parts_.loop.SetTimer(kDtmfRecordTimer,
                         static_cast<uint32_t>(s.DTMFRecordTime) * 1000u);
  }
}

std::string DtmfCommands::TakeDigits() {
  std::string taken;
  taken.swap(digits_);
  return taken;
}

void DtmfCommands::CheckSequenceGap() {
  const StationSettings& s = parts_.settings.Settings();
  if (s.RepeaterMode != 0 || s.DTMFGap <= 0 || !has_last_digit_ ||
      digits_.empty()) {
    return;
  }
  if (parts_.loop.Tick() - last_digit_ <= static_cast<uint32_t>(s.DTMFGap)) {
    return;
  }
  const std::string sequence = TakeDigits();
  if (!DispatchDtmf(sequence)) {
    parts_.log.LogInfo("kDtmfIgnoringUnassigned", sequence);
  }
}

bool DtmfCommands::DispatchDtmf(const std::string& sequence) {
  const StationSettings& s = parts_.settings.Settings();
  if (s.APFwdEnabled != 0 && parts_.patch.State() == kPatchReady &&
      sequence != s.LookupDtmfCode("PatchClose")) {
    parts_.patch.DialPatch(sequence);
    return true;
  }
  if (CEvent* event = parts_.events.FindEventByTrigger(sequence)) {
    // Started from the loop, like "Run Event Now".
    parts_.loop.Post(WM_REMOTE_COMMAND, kRunEventAtRow,
                     parts_.events.RowOf(event));
    return true;
  }
  const std::string names = MatchDtmf(sequence);
  if (names.empty()) return false;
  for (std::string_view function : kFunctions) {
    if (HasName(names, function)) RunFunction(function);
  }
  return true;
}

std::string DtmfCommands::MatchDtmf(const std::string& sequence) const {
  std::string names;
  for (const auto& [function, code] : parts_.settings.Settings().DTMF) {
    if (code.empty() || code != sequence) continue;
    if (!names.empty()) names += ',';
    names += function;
  }
  return names;
}

void DtmfCommands::ConfirmCommand(bool up) {
  if (parts_.settings.Settings().RepeaterMode == 0) return;
  if (!parts_.station.PlaySignal(up ? "Command Received Up"
                                    : "Command Received Down")) {
    parts_.station.SendCW("R");
  }
}

void DtmfCommands::LogCommand(std::string_view name) {
  parts_.log.LogInfo("kDtmfReceivedCommand", name);
}

void DtmfCommands::RunFunction(std::string_view name) {
  const StationSettings& s = parts_.settings.Settings();
  PatchSeam& patch = parts_.patch;
  auto change = [this](auto&& fn) { parts_.settings.ChangeSettings(fn); };
  if (name == "PatchClose") {
    patch.ClosePatch();
    ConfirmCommand(kDown);
  } else if (name == "PatchOpen") {
    if (s.APFwdEnabled != 0 && patch.State() == kPatchIdle) {
      patch.OpenPatch();
    }
  } else if (name == "PatchRevAnswer") {
    if (s.APRevEnabled != 0 && patch.State() == kPatchRinging) {
      patch.AnswerPatch();
    }
  } else if (name == "PatchFwdDisable" || name == "PatchRevDisable") {
    LogCommand(name);
    patch.ClosePatch();
    const bool forward = name == "PatchFwdDisable";
    change([forward](StationSettings& w) {
      (forward ? w.APFwdEnabled : w.APRevEnabled) = 0;
    });
    ConfirmCommand(kDown);
  } else if (name == "PatchFwdEnable" || name == "PatchRevEnable") {
    LogCommand(name);
    const bool forward = name == "PatchFwdEnable";
    change([forward](StationSettings& w) {
      (forward ? w.APFwdEnabled : w.APRevEnabled) = 1;
    });
    ConfirmCommand(kUp);
  } else if (name == "AnncEnable") {
    LogCommand(name);
    change([](StationSettings& w) { w.AnncEnabled = 1; });
    ConfirmCommand(kUp);
  } else if (name == "AnncDisable") {
    LogCommand(name);
    parts_.announcements.StopAnnouncement();
    change([](StationSettings& w) { w.AnncEnabled = 0; });
    ConfirmCommand(kDown);
  } else if (name == "RepeaterEnable" || name == "RepeaterDisable") {
    LogCommand(name);
    const bool on = name == "RepeaterEnable";
    parts_.station.SetTransmitterEnabled(on);
    ConfirmCommand(on);
  } else if (name == "RecordStart") {
    LogCommand(name);
    if (!parts_.station.IsRecorderBusy()) StartRecording();
  } else if (name == "RecordStop") {
    parts_.loop.KillTimer(kDtmfRecordTimer);
    LogCommand(name);
    StopRecording();
  } else if (name == "RXControlCD" || name == "RXControlCTS" ||
             name == "RXControlDSR") {
    const int pin = name == "RXControlCD" ? 0 : name == "RXControlCTS" ? 1 : 2;
    change([pin](StationSettings& w) { w.RXControlPin = pin; });
    LogCommand(name);
    ConfirmCommand(kUp);
  }
}

void DtmfCommands::StartRecording() {
  const StationSettings& s = parts_.settings.Settings();
  const std::string path =
      s.APLogFolder + "/rec_" + LocalStamp(parts_.loop.Now()) + ".wav";
  // The recorder counts as busy even when the file could not be made, so
  // that every key does not try again; timer 11 or "RecordStop" frees it.
  parts_.station.SetRecorderBusy(true);
  Status started = parts_.transmit.StartRecording(path);
  if (!started.IsOk()) parts_.log.Log(Severity::kWarning, started);
}

void DtmfCommands::StopRecording() {
  parts_.transmit.StopRecording();
  parts_.station.SetRecorderBusy(false);
}

void DtmfCommands::OnRecordTimer() {
  parts_.loop.KillTimer(kDtmfRecordTimer);
  StopRecording();
}

}  // namespace bw
