// The receiver side of the repeater controller: its audio blocks, VOX,
// the carrier from a control line, and what a carrier change sets going.
#include <cstring>
#include <span>

#include "audio/AudioCapture.h"
#include "audio/OutputMixer.h"
#include "controller/ControllerTimers.h"
#include "controller/RepeaterController.h"
#include "link/CarrierLine.h"
#include "platform/ActivityLog.h"
#include "platform/MessageLoop.h"

namespace bw {

namespace {

std::span<int16_t> Samples(std::span<std::byte> block) {
  return {reinterpret_cast<int16_t*>(block.data()), block.size() / 2};
}

// Restores the flag on every way out.
class AudioBlockScope {
 public:
  explicit AudioBlockScope(bool& flag) : flag_(flag), was_(flag) {
    flag_ = true;
  }
  ~AudioBlockScope() { flag_ = was_; }

 private:
  bool& flag_;
  bool was_;
};

}  // namespace

void RepeaterController::OnAudioBlock(int source, const std::byte* data,
                                      int length) {
  if (data == nullptr || length < 2) return;
  // Our own copy: the AGC works in place, and the capture's buffer is
  // valid only during this call. A block handed over from inside another
  // (a seam that dispatched messages) gets a copy of its own.
  std::vector<std::byte> nested;
  std::vector<std::byte>& block = in_audio_block_ ? nested : block_;
  AudioBlockScope scope(in_audio_block_);
  block.assign(data, data + (length & ~1));
  if (source == AudioCapture::kTelephone) {
    TelephoneBlock(block);
  } else if (source == AudioCapture::kReceiver) {
    ReceiverBlock(block);
  }
}

void RepeaterController::TelephoneBlock(std::span<std::byte> block) {
  if (patch_->State() != 3 || state_.carrier) return;
  if (Settings().APOutAGC != 0)
    telephone_agc_.Process(Samples(block), loop_.Tick());
  transmit_.Write(kPatchChannel, true, block.data(),
                  static_cast<int>(block.size()), false, false);
}

void RepeaterController::ReceiverBlock(std::span<std::byte> block) {
  const StationSettings& s = Settings();
  const std::byte* data = block.data();
  const int length = static_cast<int>(block.size());
  const uint32_t now = loop_.Tick();
  state_.receiver_levels = MeasureBlock(data, length);
  const uint32_t peak = state_.receiver_levels.peak;
  view_->ShowReceiverMeter(static_cast<int>(peak), receiver_agc_.GainPercent());

  const bool simplex = s.Simplex != 0;
  // In the simplex modes the receiver is ignored while the station sends,
  if ((s.RepeaterMode == 1 || s.RepeaterMode == 2) && simplex && state_.keyed) {
    return;
  }
  // and for a moment after it unkeys: the receiver's noise burst then is
  // neither recorded nor taken as a carrier.
  if (s.RepeaterMode == 1 && simplex && patch_->State() == 0 &&
      state_.ever_unkeyed &&
      now - state_.unkey_time <
          static_cast<uint32_t>(std::max(0, s.ThumpIgnoreInterval))) {
    return;
  }

  bool active = state_.carrier;
  if (s.RXControl == 0) {  // VOX; a control line reports the carrier itself
    bool vox = peak > static_cast<uint32_t>(std::max(0, s.VoxLevel));
    if (vox) {
      state_.vox_heard = true;
      state_.vox_last_above = now;
    } else {
      vox = state_.vox_heard &&
            now - state_.vox_last_above <=
                static_cast<uint32_t>(std::max(0, s.VoxDelay));
    }
    OnCarrierChange(vox);
    active = vox;
  }
  if (s.RXAGC != 0) receiver_agc_.Process(Samples(block), now);
  if (state_.timed_out) active = false;
  if (active) RouteReceiverBlock(data, length);
  // The sound card's own path is open only while the receiver is active.
  if (s.ProcessRXAudio == 0 && receiver_line_->HasReceiverLine())
    MuteReceiverLine(!active);
}

void RepeaterController::RouteReceiverBlock(const std::byte* data, int length) {
  const StationSettings& s = Settings();
  const int patch = patch_->State();
  const bool simplex = s.Simplex != 0;
  if (s.RepeaterMode == 1 || (s.RepeaterMode == 0 && state_.recorder_busy)) {
    if (!simplex) {
      if (patch == 3 && telephone_ != nullptr)
        telephone_->Write(kRxChannel, false, data, length, false, false);
      if (UsesSoftwareRxPath())
        transmit_.Write(kRxChannel, true, data, length, false, false);
    } else if (patch == 0 && s.RepeaterMode == 1) {
      // In RepeaterMode 0 the store is never replayed: nothing is kept.
      store_.Append({data, static_cast<size_t>(length)});
    }
  }
  if ((s.RepeaterMode == 2 || (s.RepeaterMode == 1 && simplex)) && patch == 3 &&
      telephone_ != nullptr) {
    telephone_->Write(kRxChannel, true, data, length, false, false);
  }
}

bool RepeaterController::UsesSoftwareRxPath() {
  if (Settings().ProcessRXAudio != 0) return true;
  if (receiver_line_->HasReceiverLine()) {
    state_.software_rx_path = false;
    return false;
  }
  if (!state_.software_rx_path) {
    state_.software_rx_path = true;
    log_.LogWarning("kNoReceiverLine");
  }
  return true;
}

void RepeaterController::MuteReceiverLine(bool mute) {
  const int wanted = mute ? 1 : 0;
  if (wanted == state_.receiver_line_state) return;
  state_.receiver_line_state = wanted;
  if (!receiver_line_->HasReceiverLine()) return;
  if (mute) {
    receiver_line_->SetLineLevel(0, true);
  } else {
    receiver_line_->SetLineLevel(-Settings().LevelRX, false);
  }
}

void RepeaterController::OnPortStatus(int port, uint32_t status_bits) {
  const StationSettings& s = Settings();
  if (s.RXControl == 0 || port != s.RXControl) return;
  OnCarrierChange((status_bits & CarrierBit(s.RXControlPin)) != 0);
}

void RepeaterController::OnCarrierChange(bool on) {
  const StationSettings& s = Settings();
  if (!state_.timed_out && on == state_.carrier) return;
  if (state_.timed_out && on) {
    view_->ShowReceiver(true);  // only the indicator follows it
    return;
  }
  state_.carrier = on;
  view_->ShowReceiver(on);
  if (patch_->State() == 3) patch_->SwitchHalfDuplex(on);
  state_.activity_since_id = true;

  if (on) {
    if (s.RepeaterMode == 1) {
      if (s.Simplex == 0) {
        state_.repeat_request = true;
        UpdateTransmitter();
        // The key-up's settle dispatches messages: a carrier that dropped
        // meanwhile has been handled in full (its tail runs); cancelling
        // that tail now would hold the transmitter for good.
        if (!state_.carrier) return;
      }
      CancelTail();
      loop_.KillTimer(kTimeoutTimer);
      if (s.MaxTransmissionTime != 0) {
        loop_.SetTimer(kTimeoutTimer,
                       static_cast<uint32_t>(s.MaxTransmissionTime) * 1000);
      }
    }
    state_.carrier_start = loop_.Tick();
  } else {
    state_.repeat_request = false;
    if (s.RepeaterMode >= 1) {
      if (state_.timed_out) {
        log_.LogInfo("kReceiverTimeoutCleared");
      } else {
        StartTail();
        loop_.KillTimer(kTimeoutTimer);
      }
    }
    state_.timed_out = false;
    RunPendingDigits();
  }
  announcements_seam_->UpdateActivity(on);
}

void RepeaterController::RunPendingDigits() {
  const std::string digits = dtmf_->TakeDigits();
  if (digits.empty()) return;
  if (!dtmf_->Dispatch(digits)) log_.LogInfo("kDtmfIgnoringUnassigned", digits);
}

}  // namespace bw
