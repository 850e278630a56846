// What the repeater controller sends: CW, the voice identification, test
// tones and files, named signals, and the identification rule.
#include "audio/AudioChannels.h"
#include "audio/CwGenerator.h"
#include "audio/SoundFilePlayer.h"
#include "audio/ToneGenerator.h"
#include "controller/ControllerTimers.h"
#include "controller/RepeaterController.h"
#include "platform/MessageLoop.h"

namespace bw {

void RepeaterController::SendCW(std::string_view text) {
  SetChannelBusy(kCwChannel, true);
  UpdateTransmitter();
  cw_.Send(text, transmit_, kCwChannel);
  state_.activity_since_id = true;
  SendID(false, false);
}

void RepeaterController::SendVoiceID() {
  SetChannelBusy(kSigChannel, true);
  UpdateTransmitter();
  if (signals_.Play(Settings().VoiceIDFile, &transmit_, kSigChannel, false) !=
      0) {
    // This identification is lost; no CW is sent instead.
    SetChannelBusy(kSigChannel, false);
    UpdateTransmitter();
  }
}

void RepeaterController::PlayTestTone(int pitch_hz, int ms) {
  SetChannelBusy(kToneChannel, true);
  UpdateTransmitter();
  tone_.Set(pitch_hz, ms, Settings().SampleRate);
  tone_.Start(transmit_, kToneChannel);
  state_.activity_since_id = true;
  SendID(false, false);
}

void RepeaterController::PlayTestFile(const std::string& path) {
  SetChannelBusy(kAnncChannel, true);
  UpdateTransmitter();
  if (announcements_.Play(path, &transmit_, kAnncChannel, false) == 0) {
    state_.activity_since_id = true;
    SendID(false, false);
  } else {
    SetChannelBusy(kAnncChannel, false);
    UpdateTransmitter();
  }
}

bool RepeaterController::PlaySignal(std::string_view name) {
  const std::string path = Settings().LookupSignal(name);
  if (path.empty() || signals_.IsPlaying()) return false;
  return signals_.Play(path, &transmit_, kSigChannel, false) == 0;
}

void RepeaterController::SendID(bool force, bool allow_voice) {
  const StationSettings& s = Settings();
  const std::time_t now = loop_.Now();
  const bool running = announcements_seam_->IsAnnouncementRunning();
  if (!force) {
    if (s.IDInterval <= 0) return;
    if (state_.last_id != 0 &&
        now - state_.last_id < static_cast<std::time_t>(s.IDInterval) * 60)
      return;
    if (!running && !state_.activity_since_id) return;
  }
  state_.last_id = now;
  if (allow_voice && s.VoiceID != 0 && !running) {
    SendVoiceID();
  } else {
    SendCW(" " + s.Callsign);
  }
  loop_.KillTimer(kIdentificationTimer);
  if (s.IDInterval > 0) {
    loop_.SetTimer(kIdentificationTimer,
                   static_cast<uint32_t>(s.IDInterval) * 60000);
  }
  view_->ShowLastId(RunTimeText(state_.last_id));
  state_.activity_since_id = false;
}

void RepeaterController::OnIdentificationTimer() {
  const StationSettings& s = Settings();
  loop_.KillTimer(kIdentificationTimer);
  // A simplex station busy receiving identifies at its next key-up.
  if (s.RepeaterMode >= 1 && s.Simplex != 0 && state_.carrier) return;
  SendID(false, s.VoiceID != 0 && !state_.carrier);
}

}  // namespace bw
