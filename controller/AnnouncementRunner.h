// AnnouncementRunner: plays the station's scheduled announcements. Every
// 5 s (the scheduler check, timer 4) it looks at the event that runs
// first; when its time has come and the channel has been quiet long
// enough (ActivityMonitor), it records the run, keys the transmitter
// through the controller and has the announcement player (a sound file)
// or the speech client (a text file) feed channel 2 of the transmit
// mixer. A due event that waits while the channel is busy is cancelled
// once it is more than CancelTime minutes late (with CancelAnnc), and at
// once while announcements are disabled.
//
// Long announcements pause: at the first natural pause after
// AnnouncementBreakTimeMin seconds, or at AnnouncementBreakTimeMax seconds
// without one, the station drops its carrier (after a CW standby "&") for
// AnnouncementPauseDuration seconds (timer 8) and continues. When channel
// 2 has drained and its hang has passed, the controller calls
// EndOfAnnouncement, which may identify the station (IDAfterAnnounce).
//
// Events of type 2 (CW) send the text of their Source file in CW on
// channel 1 (at most kMaxCwTextBytes, runs of white space as one space);
// they do not count as a running announcement and never pause.
//
// Threads: main thread only; the players run on threads of their own and
// report through the mixer's messages. It claims WM_AUDIO_PAUSE and the
// timers 4 and 8 while it lives.
// Lifetime: every reference is borrowed and must outlive the runner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "controller/ActivityMonitor.h"
#include "controller/AnnouncementSeam.h"
#include "platform/Registration.h"

namespace bw {

class ActivityLog;
class CEvent;
class EventList;
class MessageLoop;
class OutputMixer;
class SoundFilePlayer;
class SpeechClient;
class StationControls;
class StationSettings;

struct AnnouncementSources {
  SoundFilePlayer& player;  // the announcement player
  SpeechClient& speech;
  OutputMixer& mixer;  // the transmit mixer
};

class AnnouncementRunner final : public AnnouncementSeam {
 public:
  // How long RunEvent waits for a stopped announcement to end.
  static constexpr uint32_t kEndWaitMs = 10000;
  static constexpr size_t kMaxCwTextBytes = 256;

  AnnouncementRunner(MessageLoop& loop, ActivityLog& log,
                     const StationSettings& settings, EventList& events,
                     StationControls& station, AnnouncementSources sources);
  AnnouncementRunner(const AnnouncementRunner&) = delete;
  AnnouncementRunner& operator=(const AnnouncementRunner&) = delete;

  // Takes InactivityTime and IgnoreTime from the settings (at start-up and
  // whenever the announcement set-up is confirmed).
  void ConfigureActivity();
  // Sets the scheduler timer and remembers today's date for the day
  // change; Stop kills both timers and stops any announcement's players.
  void Start();
  void Stop();

  // AnnouncementSeam: what the repeater controller asks.
  bool IsAnnouncementRunning() const override { return running_; }
  void OnAnnouncementEnded() override { EndOfAnnouncement(); }
  // The receiver's carrier, at every carrier change.
  void UpdateActivity(bool carrier) override;
  void CheckAutoPause() override { OnTick(); }
  // Every tick: the activity display, from the last carrier reported.
  void UpdateActivityDisplay() override { UpdateActivity(carrier_); }
  void StopAnnouncement() override;
  // Remote command 104: the event of row `index` of the event list.
  void RunEventAt(int index) override;
  // Remote command 105.
  void RunEventNamed(const std::string& name) override;
  std::vector<std::string> EventNames() const override;
  // "Next Event: NAME [WHEN]", or "" when no event runs again.
  std::string NextEventText() const override;

  // Timer 4.
  void OnSchedulerCheck();
  // Starts `event`, or (when null) the event named `name`, letter case
  // ignored. A running announcement is stopped first and waited for, at
  // most kEndWaitMs while the loop's messages are handled; if its end
  // does not come, that is logged and it is taken as ended. Called inside
  // another wait (a key-up's settle), it cannot wait: the event then
  // starts at the first scheduler check after the end. False when no
  // event is found (also for an event no longer in the list); true once
  // the run is recorded, whether or not its source could be played.
  bool RunEvent(std::string_view name, CEvent* event);
  void PauseAnnouncement();

  // WM_AUDIO_PAUSE from mixer `mixer_id`: a natural pause in the audio.
  void OnAudioPause(intptr_t mixer_id);
  // Every 100 ms tick: the pause at AnnouncementBreakTimeMax.
  void OnTick();
  // Timer 8: the pause is over.
  void OnPauseTimer();
  // Channel 2's hang has ended while an announcement runs. The caller then
  // frees channel 2 and updates the transmitter.
  void EndOfAnnouncement();
  // The next event's lines on the status panel, " (waiting)" when due but
  // held back by activity.
  void ShowNextEvent(bool waiting);

  bool IsRunning() const { return running_; }
  bool IsPaused() const { return paused_; }
  // The activity state shown on the status panel.
  bool ShownActive() const { return shown_active_; }

 private:
  // Keys up and plays the event's source (or sends its CW).
  void StartPlaying(const CEvent& event);
  void SendCwEvent(const CEvent& event);
  void FailedStart(const CEvent& event);
  // Waits, handling messages, for the stopped announcement to end, and
  // forces the end if it does not come within kEndWaitMs of `stopped`.
  // False at once when no wait is possible (inside another one).
  bool WaitForEnd(uint32_t stopped);
  void ForceEnd(uint32_t stopped);
  // The run that could not wait: started once the stopped one has ended.
  void StartPending();
  int LocalDayOfMonth() const;
  // The player or the speech client has more to write.
  bool SourcesPlaying() const;

  MessageLoop& loop_;
  ActivityLog& log_;
  const StationSettings& settings_;
  EventList& events_;
  StationControls& station_;
  AnnouncementSources sources_;

  ActivityMonitor monitor_;
  bool carrier_ = false;
  bool running_ = false;
  bool paused_ = false;
  uint32_t reference_ = 0;  // start, or the last pause or resumption
  bool shown_active_ = false;
  int remembered_day_ = 0;
  CEvent* pending_ = nullptr;  // checked against the list before use
  uint32_t pending_since_ = 0;
  std::vector<Registration> claims_;  // last: given back first
};

}  // namespace bw
