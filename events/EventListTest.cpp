#include <gtest/gtest.h>
#include <sys/stat.h>

#include "events/EventFile.h"
#include "events/EventList.h"
#include "platform/AtomicFile.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TimeZoneOverride.h"

namespace bw {

namespace {

// What a view would have been told.
struct Recorder : EventListObserver {
  // Kept in the order received. Tests look at the last entry to see how a change ended, or clear
  // the vector first and compare all of it.
  std::vector<std::string> calls;
  void RowsReset() override { calls.push_back("reset"); }
  void RowInserted(int row) override {
    calls.push_back("insert " + std::to_string(row));
  }
  void RowChanged(int row) override {
    calls.push_back("change " + std::to_string(row));
  }
  void RowRemoved(int row) override {
    calls.push_back("remove " + std::to_string(row));
  }
  void EventFileSaveFailed(const Status& status) override {
    calls.push_back("save failed " + status.Key());
  }
};

class EventListTest : public ::testing::Test {
 protected:
  EventListTest() { list_.SetObserver(&recorder_); }

  // A daily event at `hour`:00, starting 1 March 2002.
  static std::unique_ptr<CEvent> Daily(const std::string& name, int hour) {
    // ApplyDefaults takes the start date and hour; a test that needs another voice, trigger or
    // last run sets that field on the returned event before or after adding it.
    auto e = std::make_unique<CEvent>();
    e->ApplyDefaults(Local(2002, 3, 1, hour, 0));
    e->Name = name;
    return e;
  }

  // The inode of the event file, which each atomic save replaces.
  ino_t FileIdentity() const {
    struct stat info {};
    // Zero stands for a file that cannot be found, so comparing two identities means something
    // only once a save has taken place.
    return ::stat(list_.EventFile().c_str(), &info) == 0 ? info.st_ino : 0;
  }
  std::string FileBytes() const { return TempFolder::Read(list_.EventFile()); }
  // Starts at row 1 because row 0 has no event. Equality with FileBytes shows that the file holds
  // the list's present state, with no change still waiting to be saved.
  std::string ListBytes() const {
    std::vector<const CEvent*> events;
    for (int row = 1; row < list_.RowCount(); ++row) {
      events.push_back(list_.EventAt(row));
    }
    return SerializeEventFile(events);
  }
  // Loads the (missing) event file, as the station does at start-up.
  void Start() {
    // Finding no file is what arms the automatic save; without this step an added event would stay
    // in memory only. A failed ASSERT here leaves just this helper, not the test that called it.
    ASSERT_EQ(list_.LoadEvents(list_.EventFile()).Key(),
              "kEventFileCannotOpen");
  }

  TimeZoneOverride tz_{"America/New_York"};
  TempFolder folder_;
  // The morning of 6 March at 9:30:20: a daily event at 8:00 or 9:00 has its next run tomorrow,
  // one at 10:00 or 11:00 still today.
  std::time_t now_ = Local(2002, 3, 6, 9, 30, 20);
  // The clock reads now_ at each call, so a test moves the list's time simply by assigning to
  // now_.
  EventList list_{
      EventListOptions{folder_.path(), false, [this] { return now_; }}};
  Recorder recorder_;
};

TEST_F(EventListTest, StartsWithOnlyTheAddNewEventRow) {
  EXPECT_EQ(list_.RowCount(), 1);
  EXPECT_EQ(list_.Text(0, EventList::kEventColumn), "Add New Event");
  EXPECT_EQ(list_.Image(0), 0);
  EXPECT_EQ(list_.EventAt(0), nullptr);
  EXPECT_EQ(list_.GetNextDueEvent(), nullptr);
  Start();
  EXPECT_EQ(list_.RowCount(), 1);
  EXPECT_EQ(list_.EventFile(), folder_.path() + "/Events.dat");
}

TEST_F(EventListTest, AddedEventGetsItsNextRunAndColumnsAndIsSaved) {
  Start();
  auto e = Daily("Morning", 8);
  e->EventType = kSynthesizedVoice;
  e->LastRun = static_cast<EventTime>(Local(2002, 3, 5, 8, 0));
  const int row = list_.AddEvent(std::move(e));
  EXPECT_EQ(row, 1);
  // 8:00 on the 6th has already passed at 9:30, so the next run falls on the 7th.
  EXPECT_EQ(list_.EventAt(1)->NextRun, Local(2002, 3, 7, 8, 0));
  EXPECT_EQ(list_.Text(1, EventList::kEventColumn), "Morning");
  EXPECT_EQ(list_.Text(1, EventList::kScheduleColumn),
            "At 8:00 AM every day, starting 3/1/02");
  EXPECT_EQ(list_.Text(1, EventList::kNextRunColumn), "8:00 AM Tomorrow");
  EXPECT_EQ(list_.Text(1, EventList::kLastRunColumn), "8:00 AM Yesterday");
  EXPECT_EQ(list_.Image(1), 2);
  EXPECT_EQ(FileBytes(), ListBytes());
  // A failed save would be reported after the insertion, so finding the insertion last also shows
  // that saving raised no complaint.
  EXPECT_EQ(recorder_.calls.back(), "insert 1");
  EXPECT_EQ(list_.PrintText(1),
            "Name: Morning\r\nSource: \r\nSchedule: At 8:00 AM every day, "
            "starting 3/1/02\r\n"
            "Last Run Time: 8:00 AM Yesterday\r\nNext Run Time: 8:00 AM "
            "Tomorrow\r\n");
}

TEST_F(EventListTest, DamagedEventFileIsKeptWholeBeforeTheFirstSave) {
  auto a = Daily("First", 10);
  const std::string good = SerializeEventFile({a.get()});
  const std::string damaged = good + good.substr(0, 30);
  TempFolder::Write(list_.EventFile(), damaged);
  EXPECT_EQ(list_.LoadEvents(list_.EventFile()).Key(), "kEventFileDamaged");
  list_.AddEvent(Daily("Second", 11));  // saves at once
  EXPECT_EQ(FileBytes(), ListBytes());
  Result<std::string> kept =
      ReadWholeFile(list_.EventFile() + ".damaged", 1 << 20, "k");
  ASSERT_TRUE(kept.IsOk());
  EXPECT_EQ(*kept, damaged);
}

TEST_F(EventListTest, LoadReplacesTheListAndKeepsRecordsBeforeDamage) {
  Start();
  list_.AddEvent(Daily("Old", 7));
  auto a = Daily("First", 10), b = Daily("Second", 11);
  const std::string good = SerializeEventFile({a.get(), b.get()});
  const std::string path = folder_.File("other.dat");
  TempFolder::Write(path, good + good.substr(0, 20));

  recorder_.calls.clear();
  const Status loaded = list_.LoadEvents(path);
  EXPECT_EQ(loaded.Key(), "kEventFileDamaged");
  EXPECT_EQ(loaded.Insert(1), path);
  EXPECT_EQ(loaded.Insert(2), "2");
  EXPECT_FALSE(
      ReadWholeFile(path + ".damaged", 1 << 20, "k").IsOk());  // not ours
  ASSERT_EQ(list_.RowCount(), 3);
  EXPECT_EQ(list_.Text(0, EventList::kEventColumn), "Add New Event");
  EXPECT_EQ(list_.EventAt(1)->Name, "First");
  EXPECT_EQ(list_.EventAt(2)->NextRun, Local(2002, 3, 6, 11, 0));
  EXPECT_EQ(list_.Text(2, EventList::kNextRunColumn), "11:00 AM Today");
  EXPECT_EQ(recorder_.calls, std::vector<std::string>{"reset"});

  TempFolder::Write(path, good);
  EXPECT_TRUE(list_.LoadEvents(path).IsOk());
  EXPECT_EQ(list_.RowCount(), 3);
  EXPECT_EQ(list_.LoadEvents(folder_.File("missing.dat")).Key(),
            "kEventFileCannotOpen");
  EXPECT_EQ(list_.RowCount(), 3)
      << "a file that cannot be opened leaves the list alone";
}

TEST_F(EventListTest, LookupsIgnoreAsciiCaseAndTakeTheFirstRow) {
  Start();
  for (const char* name : {"Morning", "Net", "morning"}) {
    list_.AddEvent(Daily(name, 8));
  }
  // Set straight on the events, without telling the list: the lookups read the events' current
  // fields, not the row texts.
  list_.EventAt(2)->DtmfTrigger = "*9a";
  list_.EventAt(3)->DtmfTrigger = "*9A";
  const struct {
    const char* argument;
    // Zero works as "none" because EventAt(0) is null, the same value a failed lookup returns.
    int name_row;  // 0 = none
    int trigger_row;
  } cases[] = {
      {"MORNING", 1, 0}, {"Morn", 0, 0}, {"net", 2, 0},
      {"*9A", 0, 2},     {"*9", 0, 0},   {"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(list_.FindEventByName(c.argument), list_.EventAt(c.name_row));
    EXPECT_EQ(list_.FindEventByTrigger(c.argument),
              list_.EventAt(c.trigger_row));
  }
  std::vector<std::string> names{"before"};
  list_.GetEventNames(names);
  EXPECT_EQ(names,
            (std::vector<std::string>{"before", "Morning", "Net", "morning"}));
}

TEST_F(EventListTest, NextDueEventIsTheEarliestAndTheEarlierRowOnTies) {
  Start();
  for (const char* name : {"a", "b", "c", "d"}) list_.AddEvent(Daily(name, 8));
  list_.EventAt(1)->NextRun = 0;  // expired: never due
  // These times lie decades before the test's clock, yet the events still count as due: the query
  // compares them only with one another.
  list_.EventAt(2)->NextRun = 5000;
  list_.EventAt(3)->NextRun = 4000;
  list_.EventAt(4)->NextRun = 4000;
  EXPECT_EQ(list_.GetNextDueEvent(), list_.EventAt(3));
  list_.EventAt(3)->NextRun = list_.EventAt(4)->NextRun = 0;
  EXPECT_EQ(list_.GetNextDueEvent(), list_.EventAt(2));
  list_.EventAt(2)->NextRun = 0;
  EXPECT_EQ(list_.GetNextDueEvent(), nullptr);
}

TEST_F(EventListTest, PasteNamesACopyAndKeepsTheLastRun) {
  Start();
  auto x = Daily("X", 8);
  x->LastRun = static_cast<EventTime>(Local(2002, 3, 5, 8, 0));
  list_.AddEvent(std::move(x));
  const EventClipboardData data = *list_.CopyEvent(1);
  EXPECT_EQ(*list_.PasteEvent(data.record), 2);
  // Bytes after the first complete event are ignored.
  EXPECT_EQ(*list_.PasteEvent(data.record + "trailing bytes"), 3);
  const EventClipboardData copy = *list_.CopyEvent(3);
  // Row 3 is itself a copy, so the prefix is added again. Nothing makes names unique either: rows
  // 2 and 3 share one.
  EXPECT_EQ(*list_.PasteEvent(copy.record), 4);
  EXPECT_EQ(list_.EventAt(2)->Name, "Copy of X");
  EXPECT_EQ(list_.EventAt(3)->Name, "Copy of X");
  EXPECT_EQ(list_.EventAt(4)->Name, "Copy of Copy of X");
  EXPECT_EQ(list_.EventAt(4)->LastRun, Local(2002, 3, 5, 8, 0));
  EXPECT_EQ(list_.EventAt(4)->NextRun, Local(2002, 3, 7, 8, 0));
  EXPECT_EQ(FileBytes(), ListBytes());

  Result<int> refused = list_.PasteEvent(data.record.substr(0, 30));
  ASSERT_FALSE(refused.IsOk());
  EXPECT_EQ(refused.Error().Key(), "kEventClipboardIncomplete");
  // Row 0, the original and three copies; the refused paste added nothing.
  EXPECT_EQ(list_.RowCount(), 5);
  EXPECT_FALSE(list_.CopyEvent(0));
}

TEST_F(EventListTest, EditKeepsTheLastRunUnlessTheScheduleChanged) {
  Start();
  auto e = Daily("Morning", 8);
  e->LastRun = static_cast<EventTime>(Local(2002, 3, 5, 8, 0));
  list_.AddEvent(std::move(e));
  std::unique_ptr<CEvent> working = list_.EventAt(1)->Copy();
  working->Name = "Renamed";
  ASSERT_TRUE(list_.ApplyEdit(1, *working, false));
  EXPECT_EQ(list_.EventAt(1)->Name, "Renamed");
  EXPECT_EQ(list_.EventAt(1)->LastRun, Local(2002, 3, 5, 8, 0));
  EXPECT_EQ(list_.EventAt(1)->NextRun, Local(2002, 3, 7, 8, 0));
  EXPECT_EQ(list_.Text(1, EventList::kEventColumn), "Renamed");

  // Moving the start from 8:00 to 10:00 puts the next run later today instead of tomorrow, so a
  // next run that was not recomputed would show.
  working->StartTime = static_cast<EventTime>(Local(2002, 3, 1, 10, 0));
  ASSERT_TRUE(list_.ApplyEdit(1, *working, true));
  EXPECT_EQ(list_.EventAt(1)->LastRun, 0);
  EXPECT_EQ(list_.EventAt(1)->NextRun, Local(2002, 3, 6, 10, 0));
  EXPECT_EQ(list_.Text(1, EventList::kLastRunColumn), "Never");
  EXPECT_EQ(list_.Text(1, EventList::kNextRunColumn), "10:00 AM Today");
  EXPECT_EQ(FileBytes(), ListBytes());
  EXPECT_FALSE(list_.ApplyEdit(0, *working, true));
}

TEST_F(EventListTest, DeleteRemovesTheRowAndSaves) {
  Start();
  list_.AddEvent(Daily("a", 8));
  list_.AddEvent(Daily("b", 9));
  EXPECT_FALSE(list_.DeleteEvent(0));
  // Rows 0 to 2 exist, so 3 is the first row past the end.
  EXPECT_FALSE(list_.DeleteEvent(3));
  EXPECT_TRUE(list_.DeleteEvent(1));
  EXPECT_EQ(recorder_.calls.back(), "remove 1");
  ASSERT_EQ(list_.RowCount(), 2);
  EXPECT_EQ(list_.EventAt(1)->Name, "b");
  EXPECT_EQ(FileBytes(), ListBytes());
}

TEST_F(EventListTest, ARunIsSavedAtOnceWhicheverWayItIsRecorded) {
  Start();
  list_.AddEvent(Daily("a", 8));
  list_.AddEvent(Daily("b", 9));
  now_ = Local(2002, 3, 6, 10, 17, 42);
  list_.RecordRun(*list_.EventAt(1));
  EXPECT_EQ(list_.EventAt(1)->LastRun, Local(2002, 3, 6, 10, 17, 0));
  EXPECT_EQ(list_.Text(1, EventList::kLastRunColumn), "10:17 AM Today");
  EXPECT_EQ(FileBytes(), ListBytes());

  // The runner's own sequence: LastRun, ComputeNextRun, RefreshRunTimes.
  CEvent& b = *list_.EventAt(2);
  // Written through the pointer, so the list learns of it only when RefreshRunTimes compares the
  // stored fields with what it last saved.
  b.LastRun = static_cast<EventTime>(Local(2002, 3, 6, 10, 18));
  b.ComputeNextRun(now_);
  list_.RefreshRunTimes(false);
  EXPECT_EQ(FileBytes(), ListBytes());

  // Nothing stored changed: the file is not written again.
  const ino_t before = FileIdentity();
  // NextRun is not stored in the file, so neither this change nor the recomputation after it gives
  // a reason to save. An unneeded save would replace the file and show as a new inode.
  list_.EventAt(2)->ComputeNextRun(now_ + 86400);
  list_.RefreshRunTimes(true);
  EXPECT_EQ(FileIdentity(), before);
}

TEST_F(EventListTest, RefreshRewritesRunTextsWhenTheDateMoves) {
  Start();
  list_.AddEvent(Daily("a", 8));
  EXPECT_EQ(list_.Text(1, EventList::kNextRunColumn), "8:00 AM Tomorrow");
  recorder_.calls.clear();
  list_.RefreshRunTimes(false);
  EXPECT_TRUE(recorder_.calls.empty()) << "nothing changed, nothing to redraw";
  // Five past midnight: the next run is still 8:00 on the 7th, but "Tomorrow" has become "Today".
  // No recomputation is needed for that, hence false.
  now_ = Local(2002, 3, 7, 0, 5);
  list_.RefreshRunTimes(false);
  EXPECT_EQ(list_.Text(1, EventList::kNextRunColumn), "8:00 AM Today");
  EXPECT_EQ(recorder_.calls, std::vector<std::string>{"change 1"});
  list_.SetTwentyFourHourTime(true);
  EXPECT_EQ(list_.Text(1, EventList::kNextRunColumn), "08:00 Today");
  EXPECT_EQ(list_.Text(1, EventList::kScheduleColumn),
            "At 08:00 every day, starting 3/1/02");
}

TEST_F(EventListTest, ClearRemovesEveryRowAndAddPutsTheFirstOneBack) {
  Start();
  list_.AddEvent(Daily("a", 8));
  const std::string saved = FileBytes();
  list_.ClearEvents();
  EXPECT_EQ(list_.RowCount(), 0);
  EXPECT_EQ(FileBytes(), saved) << "clearing is not a change to save";
  // The new event lands in row 1, not 0, because the "Add New Event" row is put back ahead of it.
  EXPECT_EQ(list_.AddEvent(Daily("b", 8)), 1);
  EXPECT_EQ(list_.Text(0, EventList::kEventColumn), "Add New Event");
}

TEST_F(EventListTest, SavesAndLoadsTheSameFileAcrossRuns) {
  Start();
  list_.AddEvent(Daily("a", 8));
  list_.AddEvent(Daily("b", 9));
  EXPECT_TRUE(list_.SaveEvents(list_.EventFile()).IsOk());
  // Stands for the next start of the station: same folder, two hours later, at 11:30:20, and with
  // the 24-hour format, which comes from the options.
  EventList next_run(
      EventListOptions{folder_.path(), true, [this] { return now_ + 7200; }});
  EXPECT_TRUE(next_run.LoadEvents(next_run.EventFile()).IsOk());
  ASSERT_EQ(next_run.RowCount(), 3);
  EXPECT_EQ(next_run.EventAt(2)->Name, "b");
  EXPECT_EQ(next_run.EventAt(2)->NextRun, Local(2002, 3, 7, 9, 0))
      << "recomputed, not stored";
  EXPECT_EQ(next_run.Text(1, EventList::kNextRunColumn), "08:00 Tomorrow");
}

TEST_F(EventListTest, AFileThatCannotBeReadIsNeverReplacedByItself) {
  // A directory under the file's name exists but cannot be read as a file. The load returns the
  // same key as for a missing file, yet the automatic save must stay unarmed.
  ASSERT_EQ(::mkdir(list_.EventFile().c_str(), 0700),
            0);  // in the file's place
  EXPECT_EQ(list_.LoadEvents(list_.EventFile()).Key(), "kEventFileCannotOpen");
  list_.AddEvent(Daily("a", 8));
  // Any attempt to save would have failed on the directory and been reported, so the absence of
  // such a call shows that none was made.
  for (const std::string& call : recorder_.calls) {
    EXPECT_EQ(call.find("save failed"), std::string::npos);
  }
  // The shutdown's save still tries, and says why it failed.
  EXPECT_EQ(list_.SaveEvents(list_.EventFile()).Key(), "kEventFileCannotSave");
}

TEST_F(EventListTest, AFailedSaveIsReportedAndRetriedAtTheNextChange) {
  // The data folder does not exist yet. The event file therefore counts as missing, which arms the
  // save, but there is nowhere to write it.
  EventList list(
      EventListOptions{folder_.File("gone"), false, [this] { return now_; }});
  list.SetObserver(&recorder_);
  EXPECT_EQ(list.LoadEvents(list.EventFile()).Key(), "kEventFileCannotOpen");
  list.AddEvent(Daily("a", 8));
  EXPECT_EQ(recorder_.calls.back(), "save failed kEventFileCannotSave");
  ASSERT_EQ(::mkdir(folder_.File("gone").c_str(), 0700), 0);
  list.AddEvent(Daily("b", 8));
  EXPECT_EQ(recorder_.calls.back(), "insert 2");
  // Both events are there, although only the second add could write: each save writes the whole
  // list, so it makes up for the failed one.
  EXPECT_EQ(ParseEventFile(TempFolder::Read(list.EventFile())).events.size(),
            2u);
}

TEST_F(EventListTest, WithoutADataFolderNothingIsWritten) {
  EventList list(EventListOptions{{}, false, [this] { return now_; }});
  EXPECT_EQ(list.EventFile(), "");
  list.AddEvent(Daily("a", 8));
  // The folder belongs to the fixture, whose own list has neither loaded nor changed anything, so
  // it must still be empty.
  EXPECT_EQ(folder_.EntryCount(), 0);
}

}  // namespace

}  // namespace bw
