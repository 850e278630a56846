// EventList: the scheduled events of the station, in list order, and the
// queries the runner, the DTMF commands and the web page ask of them. It
// is the model under the event list view: row 0 is the pseudo-row
// "Add New Event" (no event, image 0); every other row owns one CEvent and
// carries the texts of the four columns "Event", "Schedule",
// "Next Run Time" and "Last Run Time", with image 1 for a recorded-voice
// event and 2 otherwise. Rows keep the order in which events were loaded
// or added.
//
// Saving: with a data folder, the list writes the folder's "Events.dat"
// atomically after every change it sees (add, edit, delete, paste, a run
// that sets LastRun, noticed by RecordRun or RefreshRunTimes) — not only
// at shutdown, so that a power cut at the site loses nothing. It does so
// only once it has loaded that file or found that there is none, so an
// unreadable file is not replaced behind the owner's back; SaveEvents at
// shutdown writes it in any case. A failed save goes to the observer.
//
// Threads: main thread only. Lifetime: the observer is borrowed and must
// outlive the list or be unset. Pointers to events stay valid until their
// row is deleted, the list is cleared or reloaded, or the list dies.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "events/CEvent.h"
#include "events/EventClipboard.h"
#include "events/EventListObserver.h"
#include "platform/Result.h"
#include "platform/Status.h"

namespace bw {

struct EventListOptions {
  std::string data_folder;        // empty: the list never saves by itself
  bool twenty_four_hour = false;  // the 24HourTime setting
  std::function<std::time_t()>
      clock;  // the station's wall clock; default std::time
};

class EventList {
 public:
  enum Column {
    kEventColumn = 0,
    kScheduleColumn,
    kNextRunColumn,
    kLastRunColumn
  };
  static constexpr std::string_view kAddNewEventText = "Add New Event";

  explicit EventList(EventListOptions options = {});
  EventList(const EventList&) = delete;
  EventList& operator=(const EventList&) = delete;

  void SetObserver(EventListObserver* observer) { observer_ = observer; }
  // Rewrites every row's times in the new format.
  void SetTwentyFourHourTime(bool twenty_four_hour);
  // The file the list saves to by itself; empty without a data folder.
  const std::string& EventFile() const { return event_file_; }

  // Replaces the list with the events of the file at `path`, each with its
  // next run computed. Ok: all read. kEventFileCannotOpen: the list is
  // unchanged. kEventFileDamaged (a warning): the events before the damage
  // are in the list, the rest of the file was dropped.
  Status LoadEvents(const std::string& path);
  // Writes every event, in row order, atomically. kEventFileCannotSave on
  // failure, the old file then unchanged.
  Status SaveEvents(const std::string& path);

  // Computes the event's next run, appends its row and returns the row.
  int AddEvent(std::unique_ptr<CEvent> event);
  // Destroys every event and removes every row, "Add New Event" too (the
  // next load or add puts it back). Does not save.
  void ClearEvents();

  // Appends the Name of every event, in row order.
  void GetEventNames(std::vector<std::string>& names) const;
  // The first event, in row order, whose Name (or DtmfTrigger) equals the
  // argument ignoring ASCII case; null when none. An empty sequence finds
  // no trigger (an empty trigger means "none").
  CEvent* FindEventByName(std::string_view name) const;
  CEvent* FindEventByTrigger(std::string_view sequence) const;
  // Among events with a NextRun, the one that runs first (the earlier row
  // on equal times); null when none has one. Does not look at the clock.
  CEvent* GetNextDueEvent() const;
  // Rewrites the next and last run texts of every row, first recomputing
  // every NextRun when `recompute`; then saves when a stored field of any
  // event changed since the last save (a run's LastRun).
  void RefreshRunTimes(bool recompute);

  // A run of `event` starts now: LastRun = now with seconds 0, NextRun
  // computed, its row rewritten, the file saved.
  void RecordRun(CEvent& event);

  // The commands of the view. Each does nothing and returns false (or
  // nullopt) for row 0 or a row that does not exist.
  bool DeleteEvent(int row);
  // OK of the properties sheet: copies `edited` (not its NextRun) into the
  // row's event; when the schedule changed, LastRun = 0 and NextRun is
  // recomputed.
  bool ApplyEdit(int row, const CEvent& edited, bool schedule_changed);
  std::optional<EventClipboardData> CopyEvent(int row) const;
  // Adds the event at the start of `block` as "Copy of " + its name, with
  // its LastRun, and returns its row; kEventClipboardIncomplete leaves the
  // list unchanged.
  Result<int> PasteEvent(std::string_view block);
  // The printed text of an event row ("Name: …\r\nSource: …\r\n…").
  std::string PrintText(int row) const;

  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Null for row 0 and rows that do not exist.
  CEvent* EventAt(int row) const;
  // The row of `event`, or −1.
  int RowOf(const CEvent* event) const;
  // The text of a column (empty for a row that does not exist).
  const std::string& Text(int row, Column column) const;
  int Image(int row) const;

 private:
  struct Row {
    std::unique_ptr<CEvent> event;  // null for "Add New Event"
    std::string texts[4];
    int image = 0;
  };

  static Row AddNewEventRow();
  bool IsEventRow(int row) const;
  void EnsureAddNewEventRow();
  // Rewrites all four texts (or only the run-time texts); true when any
  // text changed.
  bool WriteTexts(Row& row, std::time_t now, bool all);
  std::vector<const CEvent*> Events() const;
  void SaveIfChanged();
  std::time_t Now() const;

  EventListOptions options_;
  std::string event_file_;
  std::vector<Row> rows_;
  EventListObserver* observer_ = nullptr;
  bool autosave_armed_ = false;
  std::string saved_;  // the file's contents as last read or written
};

}  // namespace bw
