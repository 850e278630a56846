// The repeater controller's timed rules: the tail and the courtesy tone,
// the receiver time-out, the 100 ms tick and the simplex-autopatch poll.
#include "audio/AudioChannels.h"
#include "audio/ToneGenerator.h"
#include "controller/ControllerTimers.h"
#include "controller/RepeaterController.h"
#include "platform/ActivityLog.h"
#include "platform/MessageLoop.h"

namespace bw {

void RepeaterController::StartTail() {
  const StationSettings& s = Settings();
  state_.tail_start = loop_.Tick();
  state_.tail_running = true;
  if (s.CourtesyTone != 0) {
    RestartTimer(kCourtesyTimer,
                 static_cast<uint32_t>(std::max(0, s.CourtesyDelay)));
  }
  state_.tail_active = true;
}

void RepeaterController::CancelTail() {
  // The tail-active flag stays: the next carrier drop starts a new tail.
  state_.tail_running = false;
  state_.tail_start = 0;
  loop_.KillTimer(kCourtesyTimer);
}

void RepeaterController::OnCourtesyTimer() {
  const StationSettings& s = Settings();
  loop_.KillTimer(kCourtesyTimer);
  if (s.Simplex != 0 || patch_->State() != 0) return;
  if (PlaySignal("Courtesy Tone")) return;
  // No busy flag: the tail holds the transmitter.
  tone_.Set(s.CourtesyPitch, s.CourtesyDuration, s.SampleRate);
  tone_.Start(transmit_, kToneChannel);
}

void RepeaterController::EndOfTail() {
  const StationSettings& s = Settings();
  if (!state_.tail_running) return;
  const uint32_t tail_ms =
      static_cast<uint32_t>(std::max(0, s.TailTimer)) * 1000;
  if (loop_.Tick() - state_.tail_start < tail_ms) return;
  state_.tail_running = false;
  state_.tail_start = 0;
  state_.tail_active = false;
  if (s.Simplex != 0 && s.RepeaterMode == 1 && patch_->State() == 0) {
    SetChannelBusy(kRxChannel, true);
    UpdateTransmitter();
    store_.Start(transmit_, kRxChannel);  // replay what was heard
  } else {
    state_.repeat_request = false;
    UpdateTransmitter();
  }
}

void RepeaterController::OnTimeoutTimer() {
  loop_.KillTimer(kTimeoutTimer);
  ReceiverTimeout();
}

void RepeaterController::ReceiverTimeout() {
  const StationSettings& s = Settings();
  OnCarrierChange(false);  // the tail starts, pending digits run
  state_.timed_out = true;
  log_.LogWarning("kReceiverTimedOut");
  if (s.RepeaterMode != 0 && s.Simplex == 0) SendCW("TIMEO");
}

void RepeaterController::OnTick() {
  const StationSettings& s = Settings();
  const uint32_t now = loop_.Tick();
  EndOfTail();
  announcements_seam_->CheckAutoPause();
  if (s.RepeaterMode == 0) dtmf_->CheckSequenceGap();
  int patch = patch_->State();
  if ((patch == 1 || patch == 4) && now - patch_->StateTime() > kPatchResetMs) {
    patch_->ResetToIdle();
    log_.LogInfo("kAutopatchReset");
    UpdateTransmitter();
  }
  if (s.TXHeartbeatPin != 0 && ptt_ != nullptr) ptt_->ToggleHeartbeat();
  patch = patch_->State();
  if ((patch == 2 || patch == 3) &&
      now - state_.carrier_start >
          static_cast<uint32_t>(std::max(0, s.APTimeout)) * 1000) {
    log_.LogWarning("kAutopatchTimedOut");
    patch_->ClosePatch();
  }
  announcements_seam_->UpdateActivityDisplay();
}

void RepeaterController::OnSimplexPoll() {
  const StationSettings& s = Settings();
  if (patch_->State() == 0 || state_.carrier || !state_.keyed ||
      s.RepeaterMode != 2) {
    return;
  }
  // A short gap in the transmission, so that the user can break in.
  Key(false, false);
  WaitPumping(static_cast<uint32_t>(std::max(0, s.SimPatchPollDuration)));
  if (!state_.carrier) Key(true, false);
}

}  // namespace bw
