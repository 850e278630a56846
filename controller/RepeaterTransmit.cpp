// The transmitter side of the repeater controller: what holds the
// transmitter, keying, the channels' busy flags and their 1.2 s hang.
#include <algorithm>

#include "audio/AudioChannels.h"
#include "controller/ControllerTimers.h"
#include "controller/RepeaterController.h"
#include "platform/ActivityLog.h"
#include "platform/MessageLoop.h"

namespace bw {

void RepeaterController::UpdateTransmitter() {
  const int patch = patch_->State();
  const bool busy =
      std::any_of(state_.channel_busy.begin(), state_.channel_busy.end(),
                  [](bool b) { return b; });
  const bool held = state_.repeat_request || busy || state_.tail_active;
  const bool switching = half_duplex_ && sound_usable_;
  if (held || patch == 1 || patch == 3 || patch == 4) {
    if (switching) half_duplex_switch_->ToTransmit();
    Key(true, true);
  } else if (patch == 0) {
    Key(false, true);
    if (switching) half_duplex_switch_->ToReceive();
  }
  // A connecting patch with nothing else pending changes nothing.
}

void RepeaterController::Key(bool on, bool settle) {
  const StationSettings& s = Settings();
  if (on) {
    if (state_.keyed || !state_.transmitter_enabled) return;
    if (ptt_ != nullptr) ptt_->SetKeyed(true);  // a closed port is no stop
    state_.keyed = true;
    state_.last_key_up = loop_.Now();
    view_->ShowTransmitter(true);
    view_->ShowLastKeyUp(RunTimeText(state_.last_key_up));
    if (settle) WaitPumping(kSettleMs);
    SendID(false, s.VoiceID != 0 && !state_.carrier &&
                      (s.RepeaterMode == 0 || s.Simplex == 0));
    return;
  }
  if (!state_.keyed) return;
  if (ptt_ != nullptr) ptt_->SetKeyed(false);
  state_.keyed = false;
  view_->ShowTransmitter(false);
  state_.unkey_time = loop_.Tick();
  state_.ever_unkeyed = true;
}

bool RepeaterController::WaitPumping(uint32_t ms) {
  if (in_audio_block_) return false;
  return loop_.Pump(ms);
}

void RepeaterController::SetTransmitterEnabled(bool on) {
  state_.transmitter_enabled = on;
  if (!on) {
    Key(false, true);
    if (ptt_ != nullptr) ptt_->SetKeyed(false);
    log_.LogWarning("kTransmitterDisabled");
  } else {
    log_.LogInfo("kTransmitterEnabled");
  }
}

void RepeaterController::SetChannelBusy(int channel, bool busy) {
  if (channel < 0 || channel >= kChannelCount) return;
  loop_.KillTimer(kHangTimerBase + static_cast<uint32_t>(channel));
  state_.channel_busy[static_cast<size_t>(channel)] = busy;
  view_->ShowChannelBusy(channel, busy);
}

void RepeaterController::OnChannelDone(int channel, int mixer_id) {
  // Only the transmit mixer's channels hold the transmitter; its
  // shut-down report (channel 6) and the telephone mixer change nothing.
  if (mixer_id != kTransmitMixer || channel < 0 || channel >= kChannelCount)
    return;
  loop_.SetTimer(kHangTimerBase + static_cast<uint32_t>(channel), kHangMs);
}

void RepeaterController::OnHangTimer(int channel) {
  loop_.KillTimer(kHangTimerBase + static_cast<uint32_t>(channel));
  if (channel == kAnncChannel && announcements_seam_->IsAnnouncementRunning()) {
    announcements_seam_->OnAnnouncementEnded();
  }
  state_.channel_busy[static_cast<size_t>(channel)] = false;
  view_->ShowChannelBusy(channel, false);
  UpdateTransmitter();
}

}  // namespace bw
