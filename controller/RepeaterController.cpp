#include "controller/RepeaterController.h"

#include "audio/AudioChannels.h"
#include "controller/ControllerTimers.h"
#include "events/RunTimeText.h"
#include "platform/ActivityLog.h"
#include "platform/MessageIds.h"
#include "platform/MessageLoop.h"

namespace bw {

namespace {
constexpr const char* kPatchStateText[] = {"Idle", "Ready", "Connecting",
                                           "Active", "Ringing"};
}  // namespace

RepeaterController::RepeaterController(RepeaterParts parts)
    : loop_(parts.loop),
      log_(parts.log),
      settings_(parts.settings),
      transmit_(parts.transmit),
      cw_(parts.cw),
      tone_(parts.tone),
      signals_(parts.signals),
      announcements_(parts.announcements),
      telephone_(parts.telephone),
      ptt_(parts.ptt),
      store_(parts.loop) {
  Claim();
}

RepeaterController::~RepeaterController() {
  claims_.clear();  // no handler of ours runs from here on
  store_.Queue().Stop();
}

void RepeaterController::Claim() {
  auto on = [this](uint32_t id, auto handler) {
    claims_.push_back(loop_.On(id, std::move(handler)));
  };
  on(WM_CHANNEL_DONE, [this](const Message& m) {
    OnChannelDone(static_cast<int>(m.wparam), static_cast<int>(m.lparam));
  });
  on(WM_PORT_STATUS, [this](const Message& m) {
    OnPortStatus(static_cast<int>(m.wparam), static_cast<uint32_t>(m.lparam));
  });
  on(WM_TX_METER, [this](const Message& m) {
    view_->ShowTransmitterMeter(static_cast<int>(m.wparam),
                                static_cast<int>(m.lparam));
  });
  claims_.push_back(loop_.On<const std::string>(
      WM_REMOTE_COMMAND, [this](const Message& m, const std::string* text) {
        RemoteCommand(static_cast<int>(m.wparam), static_cast<int>(m.lparam),
                      text);
      }));
  claims_.push_back(loop_.On<StationStatus>(
      WM_STATUS_QUERY, [this](const Message&, StationStatus* status) {
        if (status != nullptr) FillStatus(*status);
      }));
  auto timer = [this](uint32_t id, std::function<void()> handler) {
    claims_.push_back(loop_.OnTimer(id, std::move(handler)));
  };
  timer(kIdentificationTimer, [this] { OnIdentificationTimer(); });
  timer(kCourtesyTimer, [this] { OnCourtesyTimer(); });
  timer(kTickTimer, [this] { OnTick(); });
  timer(kTimeoutTimer, [this] { OnTimeoutTimer(); });
  timer(kSimplexPollTimer, [this] { OnSimplexPoll(); });
  for (int channel = 0; channel < kChannelCount; ++channel) {
    timer(kHangTimerBase + channel, [this, channel] { OnHangTimer(channel); });
  }
}

void RepeaterController::SetView(StationView* view) {
  view_ = view != nullptr ? view : &default_view_;
  has_view_ = view != nullptr;
}

void RepeaterController::SetAnnouncements(AnnouncementSeam* seam) {
  announcements_seam_ = seam != nullptr ? seam : &default_announcements_;
}

void RepeaterController::SetDtmf(DtmfSeam* seam) {
  dtmf_ = seam != nullptr ? seam : &default_dtmf_;
}

void RepeaterController::SetPatch(PatchSeam* seam) {
  patch_ = seam != nullptr ? seam : &default_patch_;
}

void RepeaterController::SetReceiverLine(ReceiverLineSeam* seam) {
  receiver_line_ = seam != nullptr ? seam : &default_receiver_line_;
}

void RepeaterController::SetHalfDuplex(HalfDuplexSwitch* device,
                                       bool half_duplex, bool sound_usable) {
  half_duplex_switch_ = device != nullptr ? device : &default_half_duplex_;
  half_duplex_ = half_duplex;
  sound_usable_ = sound_usable;
}

void RepeaterController::Start() {
  loop_.SetTimer(kTickTimer, kTickMs);
  ApplySettings();
}

void RepeaterController::ApplySettings() {
  const StationSettings& s = Settings();
  loop_.KillTimer(kTimeoutTimer);
  loop_.KillTimer(kSimplexPollTimer);
  if (s.RepeaterMode == 2) {
    loop_.SetTimer(kSimplexPollTimer,
                   static_cast<uint32_t>(std::max(1, s.SimPatchPollInterval)));
  }
  const size_t block = static_cast<size_t>(s.SampleRate) * 2;  // one second
  store_.SetLimit(block * kMaxSimplexSeconds);
  // A repeater without a receiver line says so at once, not at its first
  // transmission.
  if (s.ProcessRXAudio == 0 && s.RepeaterMode == 1 && s.Simplex == 0)
    UsesSoftwareRxPath();
  view_->ShowMode(ModeText());
}

std::string RepeaterController::ModeText() const {
  return std::string(
      RepeaterModeText(Settings().RepeaterMode, Settings().Simplex));
}

void RepeaterController::RestartTimer(uint32_t id, uint32_t ms) {
  loop_.KillTimer(id);
  loop_.SetTimer(id, ms);
}

std::string RepeaterController::RunTimeText(std::time_t t) const {
  return FormatRunTime(t, loop_.Now(), Settings().TwentyFourHourTime != 0);
}

void RepeaterController::RestartCarrierStart() {
  state_.carrier_start = loop_.Tick();
}

int RepeaterController::RemoteCommand(int code, int value,
                                      const std::string* text) {
  const int flag = value != 0 ? 1 : 0;
  switch (code) {
    case 100:
      SetTransmitterEnabled(flag != 0);
      break;
    case 101:
      if (flag == 0) patch_->ClosePatch();
      settings_.ChangeSettings(
          [flag](StationSettings& s) { s.APFwdEnabled = flag; });
      break;
    case 102:
      if (flag == 0) patch_->ClosePatch();
      settings_.ChangeSettings(
          [flag](StationSettings& s) { s.APRevEnabled = flag; });
      break;
    case 103:
      if (flag == 0) announcements_seam_->StopAnnouncement();
      settings_.ChangeSettings(
          [flag](StationSettings& s) { s.AnncEnabled = flag; });
      break;
    case 104:
      announcements_seam_->RunEventAt(value);
      break;
    case 105:
      announcements_seam_->RunEventNamed(text != nullptr ? *text : "");
      break;
    case 106:
      announcements_seam_->StopAnnouncement();
      break;
    case 107:
      SendCW(text != nullptr && !text->empty() ? *text : "VVV");
      break;
    default:
      break;
  }
  return 0;
}

void RepeaterController::FillStatus(StationStatus& status) const {
  const StationSettings& s = Settings();
  status.event_names = announcements_seam_->EventNames();
  status.next_event_text = announcements_seam_->NextEventText();
  status.last_transmission = state_.last_key_up;
  status.last_identification = state_.last_id;
  const int patch = patch_->State();
  status.patch_state = patch;
  status.patch_state_text =
      patch >= 0 && patch <= 4 ? kPatchStateText[patch] : "";
  status.transmitter_enabled = state_.transmitter_enabled;
  status.announcements_enabled = s.AnncEnabled != 0;
  status.forward_patch_enabled = s.APFwdEnabled != 0;
  status.reverse_patch_enabled = s.APRevEnabled != 0;
  status.callsign = s.Callsign;
  status.mode_text = ModeText();
  status.transmitter_keyed = state_.keyed;
  status.carrier_present = state_.carrier;
}

}  // namespace bw
