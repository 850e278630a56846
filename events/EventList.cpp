#include "events/EventList.h"

#include <sys/stat.h>

#include "events/EventFile.h"
#include "events/LocalCalendar.h"

namespace bw {

namespace {

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds A to Z only; bytes of other letters must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool PathExists(const std::string& path) {
  // lstat does not follow links, so a symbolic link with a missing target still counts as
  // existing.
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Text returns a reference, so its empty answer needs an object that outlives the call.
const std::string kNoText;

}  // namespace

EventList::EventList(EventListOptions options) : options_(std::move(options)) {
  // Without a data folder event_file_ stays empty, which turns automatic saving off.
  if (!options_.data_folder.empty()) {
    event_file_ = EventFilePath(options_.data_folder);
  }
  EnsureAddNewEventRow();
}

std::time_t EventList::Now() const {
  return options_.clock ? options_.clock() : std::time(nullptr);
}

void EventList::SetTwentyFourHourTime(bool twenty_four_hour) {
  if (options_.twenty_four_hour == twenty_four_hour) return;
  options_.twenty_four_hour = twenty_four_hour;
  const std::time_t now = Now();
  for (Row& row : rows_) {
    // Rewrites the schedule text too, since it also shows times of day.
    if (row.event) WriteTexts(row, now, true);
  }
  if (observer_) observer_->RowsReset();
}

// Reading, and keeping a copy of a damaged file, come before the rows are touched, so a failure in
// either leaves the current list as it was.
Status EventList::LoadEvents(const std::string& path) {
  Result<EventFileContents> contents = ReadEventFile(path);
  if (!contents.IsOk()) {
    // No file yet: the first change creates it. A file that is there but
    // cannot be read is left alone until the shutdown's save.
    if (path == event_file_) autosave_armed_ = !PathExists(path);
    return contents.Error();
  }
  if (contents->damaged && path == event_file_) {
    // The station's own file is saved after every change: keep it first.
    Status kept = KeepDamagedEventFile(path);
    if (!kept.IsOk()) return kept;  // nothing loaded, so nothing overwrites it
  }
  rows_.clear();
  rows_.push_back(AddNewEventRow());
  const std::time_t now = Now();
  for (std::unique_ptr<CEvent>& event : contents->events) {
    event->ComputeNextRun(now);
    Row row;
    row.event = std::move(event);
    WriteTexts(row, now, true);
    rows_.push_back(std::move(row));
  }
  if (path == event_file_) {
    // Holds the list as it would be written now, not the bytes that were read. A version-1 file is
    // therefore not rewritten until an event really changes.
    saved_ = SerializeEventFile(Events());
    autosave_armed_ = true;
  }
  if (observer_) observer_->RowsReset();
  // The events before the damage are loaded at this point, although the status is a failure.
  if (contents->damaged) return DamagedEventFileWarning(path, *contents);
  return Status::Ok();
}

// Writes even when nothing changed. Saving to another path leaves saved_ alone, so automatic
// saving still compares with the station's own file.
Status EventList::SaveEvents(const std::string& path) {
  std::string bytes = SerializeEventFile(Events());
  Status status = WriteEventFile(path, bytes);
  if (status.IsOk() && path == event_file_) {
    saved_ = std::move(bytes);
    autosave_armed_ = true;
  }
  return status;
}

int EventList::AddEvent(std::unique_ptr<CEvent> event) {
  EnsureAddNewEventRow();
  const std::time_t now = Now();
  // Must come before the move, which leaves `event` null.
  event->ComputeNextRun(now);
  Row row;
  row.event = std::move(event);
  WriteTexts(row, now, true);
  rows_.push_back(std::move(row));
  const int index = RowCount() - 1;
  if (observer_) observer_->RowInserted(index);
  SaveIfChanged();
  return index;
}

void EventList::ClearEvents() {
  // Drops row 0 as well; AddEvent puts it back. Nothing is saved here.
  rows_.clear();
  if (observer_) observer_->RowsReset();
}

void EventList::GetEventNames(std::vector<std::string>& names) const {
  for (const Row& row : rows_) {
    if (row.event) names.push_back(row.event->Name);
  }
}

// With duplicate names the first row wins. The list keeps ownership, and the pointer survives
// added rows because each event is allocated on its own.
CEvent* EventList::FindEventByName(std::string_view name) const {
  for (const Row& row : rows_) {
    if (row.event && EqualsIgnoringAsciiCase(row.event->Name, name)) {
      return row.event.get();
    }
  }
  return nullptr;
}

CEvent* EventList::FindEventByTrigger(std::string_view sequence) const {
  // An event without a trigger has an empty text, which an empty sequence would otherwise match.
  if (sequence.empty()) return nullptr;
  for (const Row& row : rows_) {
    if (row.event &&
        EqualsIgnoringAsciiCase(row.event->DtmfTrigger, sequence)) {
      return row.event.get();
    }
  }
  return nullptr;
}

// Events without a further run are skipped. The strict comparison lets the upper row win when two
// are due at the same time; null means that nothing is scheduled.
CEvent* EventList::GetNextDueEvent() const {
  CEvent* due = nullptr;
  for (const Row& row : rows_) {
    CEvent* event = row.event.get();
    if (event && event->NextRun != 0 &&
        (!due || event->NextRun < due->NextRun)) {
      due = event;
    }
  }
  return due;
}

void EventList::RefreshRunTimes(bool recompute) {
  const std::time_t now = Now();
  for (int i = 0; i < RowCount(); ++i) {
    Row& row = rows_[i];
    if (!row.event) continue;
    if (recompute) row.event->ComputeNextRun(now);
    if (WriteTexts(row, now, false) && observer_) observer_->RowChanged(i);
  }
  // NextRun is not stored, so recomputing alone causes no write. A save that failed earlier is
  // tried again here, because saved_ still differs.
  SaveIfChanged();
}

void EventList::RecordRun(CEvent& event) {
  const std::time_t now = Now();
  // Set before ComputeNextRun, so that the run just made counts and is not scheduled again.
  event.LastRun = static_cast<EventTime>(TruncateSeconds(now));
  event.ComputeNextRun(now);
  const int index = RowOf(&event);
  // RowOf gives -1 for an event outside the list; its times are still updated, but there is no row
  // to refresh.
  if (index > 0 && WriteTexts(rows_[index], now, false) && observer_) {
    observer_->RowChanged(index);
  }
  SaveIfChanged();
}

bool EventList::DeleteEvent(int row) {
  if (!IsEventRow(row)) return false;
  // Destroys the event, so pointers to it from the Find functions end here.
  rows_.erase(rows_.begin() + row);
  if (observer_) observer_->RowRemoved(row);
  SaveIfChanged();
  return true;
}

bool EventList::ApplyEdit(int row, const CEvent& edited,
                          bool schedule_changed) {
  if (!IsEventRow(row)) return false;
  CEvent& event = *rows_[row].event;
  // Copies into the existing object, so pointers to the event stay valid; its NextRun is kept.
  edited.CopyTo(event);
  const std::time_t now = Now();
  if (schedule_changed) {
    // A changed schedule starts afresh: the last run is forgotten before the next one is computed.
    event.LastRun = 0;
    event.ComputeNextRun(now);
  }
  WriteTexts(rows_[row], now, true);
  if (observer_) observer_->RowChanged(row);
  SaveIfChanged();
  return true;
}

std::optional<EventClipboardData> EventList::CopyEvent(int row) const {
  if (!IsEventRow(row)) return std::nullopt;
  return MakeEventClipboardData(*rows_[row].event);
}

Result<int> EventList::PasteEvent(std::string_view block) {
  Result<std::unique_ptr<CEvent>> pasted = ReadEventClipboardRecord(block);
  if (!pasted.IsOk()) return pasted.Error();
  std::unique_ptr<CEvent> event = std::move(*pasted);
  // Copying "Net" and pasting gives "Copy of Net". LastRun comes along from the copied record,
  // while AddEvent computes NextRun.
  event->Name = "Copy of " + event->Name;
  return AddEvent(std::move(event));
}

std::string EventList::PrintText(int row) const {
  if (!IsEventRow(row)) return {};
  const Row& r = rows_[row];
  // Takes the schedule and run times from the row's stored texts, so the printout matches the
  // list.
  return "Name: " + r.event->Name + "\r\nSource: " + r.event->Source +
         "\r\nSchedule: " + r.texts[kScheduleColumn] +
         "\r\nLast Run Time: " + r.texts[kLastRunColumn] +
         "\r\nNext Run Time: " + r.texts[kNextRunColumn] + "\r\n";
}

CEvent* EventList::EventAt(int row) const {
  return row >= 0 && row < RowCount() ? rows_[row].event.get() : nullptr;
}

int EventList::RowOf(const CEvent* event) const {
  if (!event) return -1;
  for (int i = 0; i < RowCount(); ++i) {
    if (rows_[i].event.get() == event) return i;
  }
  return -1;
}

const std::string& EventList::Text(int row, Column column) const {
  if (row < 0 || row >= RowCount() || column < kEventColumn ||
      column > kLastRunColumn) {
    return kNoText;
  }
  return rows_[row].texts[column];
}

int EventList::Image(int row) const {
  return row >= 0 && row < RowCount() ? rows_[row].image : 0;
}

bool EventList::IsEventRow(int row) const { return EventAt(row) != nullptr; }

EventList::Row EventList::AddNewEventRow() {
  Row row;
  row.texts[kEventColumn] = kAddNewEventText;
  return row;
}

void EventList::EnsureAddNewEventRow() {
  if (!rows_.empty()) return;
  rows_.push_back(AddNewEventRow());
  if (observer_) observer_->RowInserted(0);
}

// Returns whether a text or the image changed, which lets callers skip needless notifications.
// With `all` false the name, schedule and image are left as they are. The row must hold an event.
bool EventList::WriteTexts(Row& row, std::time_t now, bool all) {
  const CEvent& e = *row.event;
  const bool h24 = options_.twenty_four_hour;
  std::string texts[4] = {row.texts[0], row.texts[1], {}, {}};
  int image = row.image;
  if (all) {
    texts[kEventColumn] = e.Name;
    texts[kScheduleColumn] = e.GetScheduleText(h24);
    image = e.EventType == kRecordedVoice ? 1 : 2;
  }
  // Passes false because callers have already brought NextRun up to date where needed.
  texts[kNextRunColumn] = row.event->GetNextRunText(false, now, h24);
  texts[kLastRunColumn] = e.GetLastRunText(now, h24);
  bool changed = image != row.image;
  for (int c = 0; c < 4; ++c) {
    if (texts[c] != row.texts[c]) {
      row.texts[c] = std::move(texts[c]);
      changed = true;
    }
  }
  row.image = image;
  return changed;
}

std::vector<const CEvent*> EventList::Events() const {
  std::vector<const CEvent*> events;
  events.reserve(rows_.size());
  for (const Row& row : rows_) {
    if (row.event) events.push_back(row.event.get());
  }
  return events;
}

void EventList::SaveIfChanged() {
  if (event_file_.empty() || !autosave_armed_) return;
  std::string bytes = SerializeEventFile(Events());
  if (bytes == saved_) return;
  Status status = WriteEventFile(event_file_, bytes);
  if (status.IsOk()) {
    saved_ = std::move(bytes);
    if (observer_) observer_->EventFileSaved();
  } else if (observer_) {
    observer_->EventFileSaveFailed(status);
  }
}

}  // namespace bw
