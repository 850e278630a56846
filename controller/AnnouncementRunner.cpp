#include "controller/AnnouncementRunner.h"

#include <algorithm>
#include <fstream>

#include "audio/AudioChannels.h"
#include "audio/OutputMixer.h"
#include "audio/SoundFilePlayer.h"
#include "controller/ControllerTimers.h"
#include "controller/StationControls.h"
#include "controller/StationSettings.h"
#include "events/CEvent.h"
#include "events/EventList.h"
#include "platform/ActivityLog.h"
#include "platform/MessageIds.h"
#include "platform/MessageLoop.h"
#include "speech/SpeechClient.h"

namespace bw {

namespace {

constexpr std::time_t kIdAfterAnnouncementGap = 30;  // seconds

// The CW text of a type-2 event: the start of its Source file, with runs
// of white space as one space; empty when the file cannot be read.
std::string ReadCwText(const std::string& path, size_t max_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string raw(max_bytes, '\0');
  in.read(raw.data(), static_cast<std::streamsize>(max_bytes));
  raw.resize(static_cast<size_t>(in.gcount()));
  std::string text;
  bool space = false;
  for (char c : raw) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' ||
        c == '\v') {
      space = !text.empty();
      continue;
    }
    if (space) text.push_back(' ');
    space = false;
    text.push_back(c);
  }
  return text;
}

uint32_t SecondsToMs(int seconds) {
  return static_cast<uint32_t>(std::clamp(seconds, 0, 4'000'000)) * 1000u;
}

}  // namespace

AnnouncementRunner::AnnouncementRunner(MessageLoop& loop, ActivityLog& log,
                                       const StationSettings& settings,
                                       EventList& events,
                                       StationControls& station,
                                       AnnouncementSources sources)
    : loop_(loop),
      log_(log),
      settings_(settings),
      events_(events),
      station_(station),
      sources_(sources),
      monitor_(loop.Tick()) {
  ConfigureActivity();
  remembered_day_ = LocalDayOfMonth();
  claims_.push_back(loop_.On(
      WM_AUDIO_PAUSE, [this](const Message& m) { OnAudioPause(m.lparam); }));
  claims_.push_back(
      loop_.OnTimer(kSchedulerTimer, [this] { OnSchedulerCheck(); }));
  claims_.push_back(loop_.OnTimer(kPauseTimer, [this] { OnPauseTimer(); }));
}

void AnnouncementRunner::ConfigureActivity() {
  monitor_.SetTimes(settings_.InactivityTime, settings_.IgnoreTime);
}

void AnnouncementRunner::Start() {
  remembered_day_ = LocalDayOfMonth();
  loop_.SetTimer(kSchedulerTimer, kSchedulerMs);
}

void AnnouncementRunner::Stop() {
  loop_.KillTimer(kSchedulerTimer);
  loop_.KillTimer(kPauseTimer);
  if (running_) {
    sources_.player.Stop();
    sources_.speech.Stop();
  }
}

int AnnouncementRunner::LocalDayOfMonth() const {
  const std::time_t now = loop_.Now();
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_mday;
}

void AnnouncementRunner::UpdateActivity(bool carrier) {
  carrier_ = carrier;
  const uint32_t now = loop_.Tick();
  monitor_.Update(carrier, now);
  const bool active = !monitor_.IsQuiet(now);
  if (active != shown_active_) station_.ShowActivity(active);
  shown_active_ = active;
}

void AnnouncementRunner::OnSchedulerCheck() {
  if (pending_) StartPending();
  const bool busy =
      shown_active_ || (settings_.RepeaterMode != 0 && settings_.Simplex != 0 &&
                        station_.IsKeyed());
  if (!running_) {
    bool waiting = false;
    const std::time_t now = loop_.Now();
    CEvent* event = events_.GetNextDueEvent();
    if (event && event->NextRun <= now) {
      const std::time_t late = now - event->NextRun;
      if (busy && settings_.CancelAnnc != 0 &&
          late > static_cast<std::time_t>(settings_.CancelTime) * 60) {
        // From the second after now, so that a run due exactly now is
        // not found again.
        event->ComputeNextRun(now + 1);
        log_.LogWarning("kAnnouncementDelayedTooLong", event->Name);
        events_.RefreshRunTimes(false);
      } else if (settings_.AnncEnabled == 0) {
        event->ComputeNextRun(now + 1);
        log_.LogWarning("kAnnouncementDisabledCancel", event->Name);
        events_.RefreshRunTimes(false);
      } else if (!busy) {
        RunEvent({}, event);
        events_.RefreshRunTimes(false);
      } else {
        waiting = true;  // tried again at the next check
      }
    }
    ShowNextEvent(waiting);
  }
  const int today = LocalDayOfMonth();
  if (today != remembered_day_) {
    remembered_day_ = today;
    events_.RefreshRunTimes(false);
  }
}

bool AnnouncementRunner::RunEvent(std::string_view name, CEvent* event) {
  if (!event) {
    if (name.empty()) return false;
    event = events_.FindEventByName(name);
    if (!event) return false;
  } else if (events_.RowOf(event) <= 0) {
    // Posted for an event that was deleted before the message came.
    log_.LogWarning("kAnnouncementEventGone");
    return false;
  }
  events_.RecordRun(*event);
  events_.RefreshRunTimes(false);
  if (running_) {
    log_.LogWarning("kAnnouncementStoppingRunning");
    StopAnnouncement();
    const uint32_t stopped = loop_.Tick();
    if (!WaitForEnd(stopped)) {
      // Called inside another wait, where no message can be handled: the
      // next scheduler check starts it once the first has ended.
      pending_ = event;
      pending_since_ = stopped;
      return true;
    }
    // Handlers ran meanwhile: the event may have been deleted.
    if (events_.RowOf(event) <= 0) return true;
  }
  StartPlaying(*event);
  return true;
}

void AnnouncementRunner::StartPending() {
  CEvent* event = pending_;
  if (events_.RowOf(event) <= 0) {
    pending_ = nullptr;  // deleted meanwhile
    return;
  }
  if (running_) {
    if (loop_.Tick() - pending_since_ < kEndWaitMs) return;
    ForceEnd(pending_since_);
  }
  pending_ = nullptr;
  StartPlaying(*event);
}

void AnnouncementRunner::RunEventAt(int index) {
  RunEvent({}, events_.EventAt(index));
}

void AnnouncementRunner::RunEventNamed(const std::string& name) {
  RunEvent(name, nullptr);
}

std::vector<std::string> AnnouncementRunner::EventNames() const {
  std::vector<std::string> names;
  events_.GetEventNames(names);
  return names;
}

std::string AnnouncementRunner::NextEventText() const {
  CEvent* event = events_.GetNextDueEvent();
  if (!event) return {};
  return "Next Event: " + event->Name + " [" +
         event->GetNextRunText(false, loop_.Now(),
                               settings_.TwentyFourHourTime != 0) +
         "]";
}

bool AnnouncementRunner::WaitForEnd(uint32_t stopped) {
  while (running_ && loop_.Tick() - stopped < kEndWaitMs) {
    if (!loop_.Pump(100)) return false;
  }
  if (running_) ForceEnd(stopped);
  return true;
}

void AnnouncementRunner::ForceEnd(uint32_t stopped) {
  log_.LogWarning("kAnnouncementEndMissing",
                  std::to_string((loop_.Tick() - stopped) / 1000));
  EndOfAnnouncement();
  station_.SetChannelBusy(kAnncChannel, false);
  station_.UpdateTransmitter();
}

void AnnouncementRunner::StartPlaying(const CEvent& event) {
  if (event.EventType == kCwAnnouncement) {
    SendCwEvent(event);
    return;
  }
  if (event.EventType != kRecordedVoice &&
      event.EventType != kSynthesizedVoice) {
    return;
  }
  station_.SetChannelBusy(kAnncChannel, true);
  station_.NoteActivitySinceId();
  station_.SendID(false, false);
  station_.UpdateTransmitter();
  reference_ = loop_.Tick();
  const int result =
      event.EventType == kRecordedVoice
          ? sources_.player.Play(event.Source, &sources_.mixer, kAnncChannel,
                                 true)
          : sources_.speech.Speak(event.Source, &sources_.mixer, kAnncChannel);
  if (result != 0) {
    FailedStart(event);
    return;
  }
  running_ = true;
  paused_ = false;
  log_.LogInfo("kAnnouncementStarting", event.Name);
  station_.ShowEventLines("Now Playing: " + event.Name, event.Source);
}

void AnnouncementRunner::SendCwEvent(const CEvent& event) {
  const std::string text = ReadCwText(event.Source, kMaxCwTextBytes);
  if (text.empty()) {
    log_.LogError("kAnnouncementCannotStart", event.Name);
    station_.ShowEventLines("Failed: " + event.Name, event.Source);
    return;
  }
  log_.LogInfo("kAnnouncementStarting", event.Name);
  station_.ShowEventLines("Now Playing: " + event.Name, event.Source);
  station_.SendCW(text);
}

void AnnouncementRunner::FailedStart(const CEvent& event) {
  running_ = false;
  log_.LogError("kAnnouncementCannotStart", event.Name);
  station_.SetChannelBusy(kAnncChannel, false);
  station_.UpdateTransmitter();
  station_.ShowEventLines("Failed: " + event.Name, event.Source);
}

void AnnouncementRunner::StopAnnouncement() {
  if (!running_) return;
  sources_.player.Stop();
  sources_.speech.Stop();
  sources_.mixer.ResetChannel(kAnncChannel);
  // A resumption now would mark channel 2 busy again and cancel the hang
  // that ends the announcement.
  loop_.KillTimer(kPauseTimer);
  paused_ = false;
  log_.LogWarning("kAnnouncementStopped");
}

void AnnouncementRunner::PauseAnnouncement() {
  reference_ = loop_.Tick();
  log_.LogInfo("kAnnouncementPausing");
  sources_.player.Pause();
  sources_.speech.Pause();
  station_.SetChannelBusy(kAnncChannel, false);
  if (settings_.StandbySignal != 0) station_.SendCW("&");
  station_.UpdateTransmitter();
  loop_.KillTimer(kPauseTimer);
  loop_.SetTimer(
      kPauseTimer,
      std::max(1u, SecondsToMs(settings_.AnnouncementPauseDuration)));
  paused_ = true;
}

bool AnnouncementRunner::SourcesPlaying() const {
  return sources_.player.IsPlaying() || sources_.speech.IsSpeaking();
}

void AnnouncementRunner::OnAudioPause(intptr_t mixer_id) {
  if (mixer_id != kTransmitMixer || !running_ || paused_) return;
  if (settings_.AutoPause == 0 || !SourcesPlaying()) return;
  const int64_t age = (loop_.Tick() - reference_) / 1000;
  if (age >= settings_.AnnouncementBreakTimeMin) PauseAnnouncement();
}

void AnnouncementRunner::OnTick() {
  if (!running_ || paused_ || settings_.AutoPause == 0) return;
  // Once the source has written its end, the channel may already be
  // draining into its hang: freeing or taking the channel now would cancel
  // that hang, and the end of the announcement would never come.
  if (!SourcesPlaying()) return;
  const int64_t age = (loop_.Tick() - reference_) / 1000;
  if (age >= settings_.AnnouncementBreakTimeMax) PauseAnnouncement();
}

void AnnouncementRunner::OnPauseTimer() {
  loop_.KillTimer(kPauseTimer);
  if (!running_) return;
  paused_ = false;
  if (!SourcesPlaying()) return;  // it ended during the pause: its hang runs
  log_.LogInfo("kAnnouncementResuming");
  station_.SetChannelBusy(kAnncChannel, true);
  station_.UpdateTransmitter();
  reference_ = loop_.Tick();
  sources_.player.Resume();
  sources_.speech.Resume();
}

void AnnouncementRunner::EndOfAnnouncement() {
  if (!running_) return;
  running_ = false;
  paused_ = false;
  loop_.KillTimer(kPauseTimer);
  log_.LogInfo("kAnnouncementComplete");
  ShowNextEvent(false);
  if (settings_.IDAfterAnnounce != 0 &&
      loop_.Now() - station_.LastIdTime() >= kIdAfterAnnouncementGap) {
    station_.SendID(true, settings_.VoiceID != 0);
  }
  if (settings_.RepeaterMode == 0) station_.StopIdTimer();
}

void AnnouncementRunner::ShowNextEvent(bool waiting) {
  std::string line1, line2;
  if (CEvent* event = events_.GetNextDueEvent()) {
    line1 = "Next Event: " + event->Name;
    line2 = event->GetNextRunText(false, loop_.Now(),
                                  settings_.TwentyFourHourTime != 0);
  }
  if (waiting) line1 += " (waiting)";
  station_.ShowEventLines(line1, line2);
}

}  // namespace bw
