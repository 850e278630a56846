// StationEvents: the scheduled events of the running station and what the
// station does with them and with its users' touch-tone commands. It owns
// the event list (the data folder's "Events.dat"), the announcement runner
// and the touch-tone commands, and plugs the two into the repeater
// controller's seams while it lives.
//
// Events.dat: Start loads it. No file yet is a first run, not an error; a
// damaged file is copied to "Events.dat.damaged" before anything
// overwrites it, the events before the damage are loaded and the log says
// how many (warning); a file that cannot be read is logged (error) and
// left alone, also at Stop, so a station that could not read it never
// replaces it. From a good load on, every change and every run is saved at
// once, atomically, so a station killed at any moment loses no run; Stop
// saves once more (but makes no empty file where there was none).
//
// The log drops entries while it has no view: attach the view before Start.
//
// Threads: main thread only. Lifetime: everything in StationEventsParts is
// borrowed and must outlive it.
#pragma once

#include <memory>
#include <string>

#include "controller/AnnouncementRunner.h"
#include "controller/ControllerStationControls.h"
#include "controller/DtmfCommands.h"
#include "controller/PatchSeam.h"
#include "events/EventList.h"

namespace bw {

class ActivityLog;
class MessageLoop;
class OutputMixer;
class RepeaterController;
class SettingsOwner;
class SoundFilePlayer;
class SpeechClient;
class StationView;

struct StationEventsParts {
  MessageLoop& loop;
  ActivityLog& log;
  SettingsOwner& settings;
  RepeaterController& controller;
  StationView* view;               // may be null
  SoundFilePlayer& announcements;  // the announcement player (channel 2)
  SpeechClient& speech;
  OutputMixer& transmit;
  PatchSeam* patch = nullptr;  // null: a patch that stays idle
};

class StationEvents {
 public:
  explicit StationEvents(StationEventsParts parts);
  ~StationEvents();  // unplugs the seams from the controller
  StationEvents(const StationEvents&) = delete;
  StationEvents& operator=(const StationEvents&) = delete;

  // Loads Events.dat (as above) and starts the scheduler check.
  void Start();
  // Stops the scheduler and any announcement and saves Events.dat (a
  // failure is logged).
  void Stop();

  // The view of the activity and event lines (null: none shown); the
  // same one the controller shows its state in.
  void SetView(StationView* view) { controls_.SetView(view); }

  // Events.dat of the data folder; empty without one.
  const std::string& EventFile() const { return events_.EventFile(); }
  EventList& Events() { return events_; }
  AnnouncementRunner& Runner() { return runner_; }
  DtmfCommands& Dtmf() { return dtmf_; }

 private:
  // Logs a failed save of the event file once, until a save succeeds.
  class SaveWatch final : public EventListObserver {
   public:
    explicit SaveWatch(ActivityLog& log) : log_(log) {}
    void EventFileSaveFailed(const Status& status) override;
    void EventFileSaved() override { failing_ = false; }

   private:
    ActivityLog& log_;
    bool failing_ = false;
  };

  StationEventsParts parts_;
  PatchSeam idle_patch_;
  SaveWatch save_watch_;
  EventList events_;
  ControllerStationControls controls_;
  AnnouncementRunner runner_;
  DtmfCommands dtmf_;
  bool may_save_ = false;  // the file was read, or there was none
};

}  // namespace bw
