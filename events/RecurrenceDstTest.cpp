// Issue 7: schedules keep their local times across daylight-saving
// changes. Each check runs in New York and in Berlin (2024), on the day the
// clocks go forward (23 hours) and the day they go back (25 hours, one
// hour shown twice).
#include <gtest/gtest.h>

#include <ostream>

#include "events/CEvent.h"
#include "events/LocalCalendar.h"
#include "events/Recurrence.h"
#include "events/RunTimeText.h"
#include "platform/testing/TimeZoneOverride.h"

namespace bw {

namespace {

struct Zone {
  const char* tz;
  LocalDate spring;  // clocks go forward at 02:00
  LocalDate fall;    // clocks go back; `repeated` o'clock comes twice
  int repeated;
};

void PrintTo(const Zone& zone, std::ostream* out) { *out << zone.tz; }

const Zone kZones[] = {
    {"America/New_York", {2024, 3, 10}, {2024, 11, 3}, 1},
    {"Europe/Berlin", {2024, 3, 31}, {2024, 10, 27}, 2},
};

class Issue7Test : public ::testing::TestWithParam<Zone> {
 protected:
  TimeZoneOverride tz_{GetParam().tz};
  const Zone& zone_ = GetParam();

  // A time the clock shows once on `date` + `days`.
  static EventTime At(const LocalDate& date, int days, int hour,
                      int minute = 0) {
    const LocalDate d = AddDays(date, days);
    return static_cast<EventTime>(
        Local(static_cast<int>(d.year), d.month, d.day, hour, minute));
  }
  // The first time the clock shows `repeated`:30 on the fall day.
  EventTime FirstRepeatedHalfHour() const {
    return At(zone_.fall, 0, zone_.repeated - 1, 30) + 3600;
  }

  static CEvent Daily(int hour, int minute) {
    CEvent e;
    e.ScheduleKind = kDaily;
    e.StartDate = At({2024, 1, 1}, 0, 0);
    e.StartTime = At({2024, 1, 1}, 0, hour, minute);
    e.EveryNDays = e.EveryNWeeks = 1;
    e.Weekdays.fill(1);
    e.Months.fill(1);
    e.RepeatInterval = 1;
    e.RepeatUnit = 1;
    return e;
  }
};

TEST_P(Issue7Test, DailyRunKeepsItsTimeOnTheShortDay) {
  CEvent e = Daily(8, 0);
  e.LastRun = At(zone_.spring, -1, 8);
  EXPECT_EQ(NextRunTime(e, e.LastRun + 60), At(zone_.spring, 0, 8));
  e.LastRun = At(zone_.spring, 0, 8);
  EXPECT_EQ(NextRunTime(e, e.LastRun + 60), At(zone_.spring, 1, 8));
}

TEST_P(Issue7Test, LateEveningRunIsNeitherMovedNorSkipped) {
  CEvent e = Daily(23, 30);
  e.LastRun = At(zone_.spring, -1, 23, 30);
  EXPECT_EQ(NextRunTime(e, e.LastRun + 60), At(zone_.spring, 0, 23, 30));
  e.LastRun = At(zone_.spring, 0, 23, 30);
  EXPECT_EQ(NextRunTime(e, e.LastRun + 60), At(zone_.spring, 1, 23, 30));
  e.LastRun = At(zone_.fall, -1, 23, 30);
  EXPECT_EQ(NextRunTime(e, e.LastRun + 60), At(zone_.fall, 0, 23, 30));
}

TEST_P(Issue7Test, NeverRunDailyEventWalksOverTheChangeAtItsTime) {
  CEvent e = Daily(8, 0);
  EXPECT_EQ(NextRunTime(e, At(zone_.spring, 0, 7)), At(zone_.spring, 0, 8));
  EXPECT_EQ(NextRunTime(e, At(zone_.fall, 0, 9)), At(zone_.fall, 1, 8));
}

TEST_P(Issue7Test, OneTimeEventOnTheChangeDay) {
  CEvent e = Daily(8, 0);
  e.ScheduleKind = kOnce;
  e.RunDate = At(zone_.spring, 0, 12);
  EXPECT_EQ(NextRunTime(e, At(zone_.spring, -2, 12)), At(zone_.spring, 0, 8));
  e.RunDate = At(zone_.fall, 0, 12);
  EXPECT_EQ(NextRunTime(e, At(zone_.fall, -2, 12)), At(zone_.fall, 0, 8));
}

TEST_P(Issue7Test, WeeklyAndEveryNDaysStepLocalDates) {
  CEvent weekly = Daily(8, 0);
  weekly.ScheduleKind = kWeekly;
  weekly.Weekdays = {0, 0, 0, 0, 0, 0, 1};  // both changes fall on a Sunday
  weekly.LastRun = At(zone_.spring, -7, 8);
  EXPECT_EQ(NextRunTime(weekly, weekly.LastRun + 60), At(zone_.spring, 0, 8));
  weekly.Weekdays = {1, 0, 0, 0, 0, 0, 0};
  weekly.LastRun = At(zone_.fall, -6, 8);  // the Monday before
  EXPECT_EQ(NextRunTime(weekly, weekly.LastRun + 60), At(zone_.fall, 1, 8));

  CEvent every3 = Daily(8, 0);
  every3.EveryNDays = 3;
  every3.LastRun = At(zone_.spring, -1, 8);
  EXPECT_EQ(NextRunTime(every3, every3.LastRun + 60), At(zone_.spring, 2, 8));
}

TEST_P(Issue7Test, OrdinalWeekdaysAfterTheChangeKeepTheirTime) {
  CEvent e = Daily(8, 0);
  e.ScheduleKind = kMonthly;
  e.DayOfMonth = 0;
  e.WeekdayIndex = 0;  // Monday
  const LocalDate spring = zone_.spring;
  // The first Monday after the spring change, as an ordinal of its month.
  const LocalDate monday = AddDays(spring, 1);
  e.WeekOrdinal = (monday.day - 1) / 7 + 1;
  e.StartDate = At({monday.year, monday.month, 1}, 0, 0);
  EXPECT_EQ(NextRunTime(e, e.StartDate), At(monday, 0, 8));
  // The Sunday of the change itself, as the ordinal Sunday of the month.
  e.StartDate = At({spring.year, spring.month, 1}, 0, 0);
  e.WeekdayIndex = 6;
  e.WeekOrdinal = (spring.day - 1) / 7 + 1;
  EXPECT_EQ(NextRunTime(e, e.StartDate), At(spring, 0, 8));
}

TEST_P(Issue7Test, NonexistentStartTimeIsNormalisedOnlyOnTheChangeDay) {
  CEvent e = Daily(2, 30);
  e.LastRun = At(zone_.spring, -1, 2, 30);
  EXPECT_EQ(NextRunTime(e, e.LastRun + 60), At(zone_.spring, 0, 3, 30));
  e.LastRun = At(zone_.spring, 0, 3, 30);
  EXPECT_EQ(NextRunTime(e, e.LastRun + 60), At(zone_.spring, 1, 2, 30));
}

TEST_P(Issue7Test, TimeShownTwiceRunsOnceAtItsFirstShowing) {
  CEvent e = Daily(zone_.repeated, 30);
  e.LastRun = At(zone_.fall, -1, zone_.repeated, 30);
  const std::time_t first = FirstRepeatedHalfHour();
  EXPECT_EQ(NextRunTime(e, e.LastRun + 60), first);
  e.LastRun = static_cast<EventTime>(first);
  EXPECT_EQ(NextRunTime(e, first + 60), At(zone_.fall, 1, zone_.repeated, 30));
  // Whatever mktime made of earlier calls, the answer stays the same.
  Local(2024, 12, 1, 12, 0);
  EXPECT_EQ(NextRunTime(e, first + 60), At(zone_.fall, 1, zone_.repeated, 30));
}

TEST_P(Issue7Test, RepeatsStepElapsedTimeThroughBothChanges) {
  CEvent e = Daily(0, 0);
  e.RepeatEnabled = 1;
  e.RepeatInterval = 30;
  e.RepeatUnit = 0;
  e.RepeatUntil = At({2024, 1, 1}, 0, 5, 0);
  // Spring: half an hour after 01:30 standard time is 03:00 summer time.
  e.LastRun = At(zone_.spring, 0, 1, 30);
  EXPECT_EQ(NextRunTime(e, e.LastRun + 60), At(zone_.spring, 0, 3, 0));
  // Fall: the repeated hour is run through twice, every 30 minutes.
  e.LastRun = static_cast<EventTime>(FirstRepeatedHalfHour());
  EXPECT_EQ(NextRunTime(e, e.LastRun + 60), e.LastRun + 1800);
  e.LastRun += 3600;  // the second showing of the same half hour
  EXPECT_EQ(NextRunTime(e, e.LastRun + 60), e.LastRun + 1800);
}

TEST_P(Issue7Test, EndDateLastsUntilItsOwnMidnight) {
  CEvent e = Daily(23, 30);
  e.EndDateEnabled = 1;
  e.EndDate = At(zone_.fall, 0, 12);
  e.LastRun = At(zone_.fall, -1, 23, 30);
  EXPECT_EQ(NextRunTime(e, e.LastRun + 60), At(zone_.fall, 0, 23, 30));
  e.EndDate = At(zone_.spring, 0, 12);
  e.StartTime = At({2024, 1, 1}, 0, 0, 30);
  e.LastRun = At(zone_.spring, 0, 0, 30);
  EXPECT_EQ(NextRunTime(e, e.LastRun + 60), 0);
}

TEST_P(Issue7Test, RelativeDayWordsCountLocalDates) {
  // Just after midnight on the day after the short day.
  const std::time_t now = At(zone_.spring, 1, 0, 30);
  EXPECT_EQ(FormatRunTime(At(zone_.spring, 2, 0, 15), now, true),
            "00:15 Tomorrow");
  EXPECT_EQ(FormatRunTime(At(zone_.spring, 0, 0, 45), now, true),
            "00:45 Yesterday");
  const LocalDate before = AddDays(zone_.spring, -1);
  EXPECT_EQ(FormatRunTime(At(before, 0, 23), now, true),
            "23:00 " + std::to_string(before.month) + "/" +
                std::to_string(before.day) + "/24");
  const std::time_t early = At(zone_.spring, 0, 0, 30);
  EXPECT_EQ(FormatRunTime(At(zone_.spring, 1, 0, 15), early, true),
            "00:15 Tomorrow");
  EXPECT_EQ(
      FormatRunTime(At(zone_.fall, 0, 23, 45), At(zone_.fall, 0, 0, 15), true),
      "23:45 Today");
}

INSTANTIATE_TEST_SUITE_P(Zones, Issue7Test, ::testing::ValuesIn(kZones),
                         [](const auto& info) {
                           std::string name = info.param.tz;
                           for (char& c : name) {
                             if (c == '/') c = '_';
                           }
                           return name;
                         });

}  // namespace

}  // namespace bw
