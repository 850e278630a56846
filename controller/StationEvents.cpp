#include "controller/StationEvents.h"

#include <sys/stat.h>

#include "controller/RepeaterController.h"
#include "controller/SettingsOwner.h"
#include "platform/ActivityLog.h"
#include "platform/MessageLoop.h"

namespace bw {

namespace {

EventListOptions ListOptions(const StationEventsParts& parts) {
  const StationSettings& s = parts.settings.Settings();
  MessageLoop& loop = parts.loop;
  return {s.DataFolder, s.TwentyFourHourTime != 0,
          [&loop] { return loop.Now(); }};
}

bool PathExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

StationEvents::StationEvents(StationEventsParts parts)
    : parts_(parts),
      save_watch_(parts.log),
      events_(ListOptions(parts)),
      controls_(parts.loop, parts.controller, parts.view),
      runner_(parts.loop, parts.log, parts.settings.Settings(), events_,
              controls_, {parts.announcements, parts.speech, parts.transmit}),
      dtmf_({parts.loop, parts.log, parts.settings, events_, controls_, runner_,
             parts.patch ? *parts.patch : idle_patch_, parts.transmit}) {
  events_.SetObserver(&save_watch_);
  parts_.controller.SetAnnouncements(&runner_);
  parts_.controller.SetDtmf(&dtmf_);
}

void StationEvents::SaveWatch::EventFileSaveFailed(const Status& status) {
  if (failing_) return;  // said already; said again after the next save
  failing_ = true;
  log_.Log(Severity::kError, status);
}

StationEvents::~StationEvents() {
  parts_.controller.SetAnnouncements(nullptr);
  parts_.controller.SetDtmf(nullptr);
}

void StationEvents::Start() {
  const std::string& path = events_.EventFile();
  if (!path.empty()) {
    const bool exists = PathExists(path);
    Status loaded = events_.LoadEvents(path);
    if (loaded.IsOk()) {
      may_save_ = true;
    } else if (loaded.Key() == "kEventFileDamaged") {
      parts_.log.Log(Severity::kWarning, loaded);
      may_save_ = true;  // the whole file is kept beside it
    } else if (!exists) {
      may_save_ = true;  // a first run: the first change creates it
    } else {
      parts_.log.Log(Severity::kError, loaded);
    }
  }
  runner_.ConfigureActivity();
  runner_.Start();
  runner_.ShowNextEvent(false);
}

void StationEvents::Stop() {
  runner_.Stop();
  const std::string& path = events_.EventFile();
  if (path.empty() || !may_save_) return;
  // No file and no event: nothing to keep, so no empty file is made.
  if (events_.RowCount() <= 1 && !PathExists(path)) return;
  Status saved = events_.SaveEvents(path);
  if (!saved.IsOk()) parts_.log.Log(Severity::kError, saved);
}

}  // namespace bw
