#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "events/CEvent.h"
#include "events/LocalCalendar.h"
#include "events/Recurrence.h"
#include "platform/testing/TimeZoneOverride.h"

namespace bw {

namespace {

// A daily 08:00 event starting 1 March 2002 that never ran.
CEvent Daily8() {
  CEvent e;
  e.Name = "Test";
  e.ScheduleKind = kDaily;
  // Only the time of day of StartTime counts in a schedule, and only the date of StartDate; its
  // 15:45 lies after 08:00, yet an 08:00 run on 1 March is still allowed.
  e.StartTime = static_cast<EventTime>(Local(2002, 3, 1, 8, 0));
  e.StartDate = static_cast<EventTime>(Local(2002, 3, 1, 15, 45));
  e.EveryNDays = e.EveryNWeeks = 1;
  // One hour (unit 0 is minutes, other values are hours), so a case about repeats has to set only
  // the fields that differ.
  e.RepeatInterval = 1;
  e.RepeatUnit = 1;
  e.Weekdays.fill(1);
  e.Months.fill(1);
  e.DayOfMonth = 1;
  e.WeekOrdinal = 1;
  return e;
}

// Call this only while the zone under test is in force, since the same arguments give another
// instant in another zone.
EventTime T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return static_cast<EventTime>(Local(y, mo, d, h, mi, s));
}

// The table is built once, before any zone is set, and each row is used in all four zones; that is
// why now and expected are functions and not stored times.
struct Case {
  const char* what;
  std::function<void(CEvent&)> set;
  std::function<std::time_t()> now;
  std::function<std::time_t()> expected;  // 0 = Expired
};

// 2002-03-04 is a Monday; none of these days has a daylight-saving change
// in the zones below.
const Case kCases[] = {
    {"never ran, start time an hour ago: tomorrow",
     [](CEvent& e) {
       // The first pass gives 8 March 09:00, which is before now, so the walk steps on one day.
       e.StartDate = T(2002, 3, 8);
       e.StartTime = T(2002, 3, 8, 9, 0);
     },
     [] { return T(2002, 3, 8, 10, 0); }, [] { return T(2002, 3, 9, 9, 0); }},
    {"never ran, start time in an hour: today",
     [](CEvent& e) {
       e.StartDate = T(2002, 3, 8);
       e.StartTime = T(2002, 3, 8, 11, 0);
     },
     [] { return T(2002, 3, 8, 10, 0); }, [] { return T(2002, 3, 8, 11, 0); }},
    {"an occurrence at the current second is the next run", [](CEvent&) {},
     [] { return T(2002, 3, 5, 8, 0); }, [] { return T(2002, 3, 5, 8, 0); }},
    {"the start date counts from its midnight, not its time",
     [](CEvent& e) { e.StartDate = T(2002, 3, 8, 15, 0); },
     [] { return T(2002, 3, 8, 7, 0); }, [] { return T(2002, 3, 8, 8, 0); }},
    {"a start date in the future",
     [](CEvent& e) { e.StartDate = T(2002, 3, 20); },
     [] { return T(2002, 3, 8, 7, 0); }, [] { return T(2002, 3, 20, 8, 0); }},
    {"every 3 days keeps the start date's phase",
     [](CEvent& e) { e.EveryNDays = 3; }, [] { return T(2002, 3, 8, 9, 0); },
     [] { return T(2002, 3, 10, 8, 0); }},
    {"every 3 days after a run",
     [](CEvent& e) {
       // The same day as in the row above: counting from the start date gives 1, 4, 7 and 10
       // March, counting from the run gives 7 + 3.
       e.EveryNDays = 3;
       e.LastRun = T(2002, 3, 7, 8, 0);
     },
     [] { return T(2002, 3, 7, 8, 1); }, [] { return T(2002, 3, 10, 8, 0); }},
    {"weekly Mon+Fri, last run Monday: Friday",
     [](CEvent& e) {
       // The search starts on Tuesday and finds Friday in the rest of the same week, so the week
       // interval plays no part.
       e.ScheduleKind = kWeekly;
       e.Weekdays = {1, 0, 0, 0, 1, 0, 0};
       e.LastRun = T(2002, 3, 4, 8, 0);
     },
     [] { return T(2002, 3, 4, 8, 1); }, [] { return T(2002, 3, 8, 8, 0); }},
    {"weekly Mon+Fri every 2 weeks, last run Friday: Monday 14 days on",
     [](CEvent& e) {
       // Saturday and Sunday are not selected, which brings the search to Monday 11 March; 7 × 2 −
       // 7 = 7 more days give the 18th. The 14 days count from the Monday of the last run's week,
       // not from the run.
       e.ScheduleKind = kWeekly;
       e.EveryNWeeks = 2;
       e.Weekdays = {1, 0, 0, 0, 1, 0, 0};
       e.LastRun = T(2002, 3, 8, 8, 0);
     },
     [] { return T(2002, 3, 8, 8, 1); }, [] { return T(2002, 3, 18, 8, 0); }},
    {"weekly Sunday every 2 weeks, last run Sunday: two weeks on",
     [](CEvent& e) {
       // The day after a Sunday run is already a Monday, so no rest of the week is searched: 11
       // March + 7 is the 18th, and the Sunday of that week is the 24th.
       e.ScheduleKind = kWeekly;
       e.EveryNWeeks = 2;
       e.Weekdays = {0, 0, 0, 0, 0, 0, 1};
       e.LastRun = T(2002, 3, 10, 8, 0);
     },
     [] { return T(2002, 3, 10, 8, 1); }, [] { return T(2002, 3, 24, 8, 0); }},
    {"weekly, never ran: the first selected day from the start date",
     [](CEvent& e) {
       e.ScheduleKind = kWeekly;
       e.Weekdays = {0, 0, 1, 0, 0, 0, 0};
       e.StartDate = T(2002, 3, 4);
     },
     [] { return T(2002, 3, 1); }, [] { return T(2002, 3, 6, 8, 0); }},
    {"weekly with no day selected: seven days after the start date",
     [](CEvent& e) {
       // The search for a first day gives up after seven steps, so it ends on 4 + 7 = 11 March
       // instead of looping for ever.
       e.ScheduleKind = kWeekly;
       e.Weekdays.fill(0);
       e.StartDate = T(2002, 3, 4);
     },
     [] { return T(2002, 3, 1); }, [] { return T(2002, 3, 11, 8, 0); }},
    {"monthly day 31, April only, never ran: 31 April is 1 May",
     [](CEvent& e) {
       // March has a day 31 but is not selected, so the search moves to April and the day is
       // applied again there, where it carries over.
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 31;
       e.Months = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
       e.StartDate = T(2002, 3, 10);
     },
     [] { return T(2002, 3, 10); }, [] { return T(2002, 5, 1, 8, 0); }},
    {"monthly day 31, April only, after that run: 1 April two years on",
     [](CEvent& e) {
       // From June the search reaches April 2003, where day 31 carries to 1 May. May is not
       // selected, so a second search goes on to April 2004 and keeps the carried day, 1.
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 31;
       e.Months = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
       e.StartDate = T(2002, 3, 10);
       e.LastRun = T(2002, 5, 1, 8, 0);
     },
     [] { return T(2002, 5, 1, 8, 1); }, [] { return T(2004, 4, 1, 8, 0); }},
    {"monthly day 15 after the start day: next month",
     [](CEvent& e) {
       // Start day 20 is past day 15, so the walk begins in April without trying March.
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 15;
       e.StartDate = T(2002, 3, 20);
     },
     [] { return T(2002, 3, 1); }, [] { return T(2002, 4, 15, 8, 0); }},
    {"monthly with no month selected: each of the two searches adds a year",
     [](CEvent& e) {
       // The month after the run is April 2002. A search that finds no set flag goes 12 months on,
       // so the two searches lead to April 2003 and then April 2004.
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 15;
       e.Months.fill(0);
       e.LastRun = T(2002, 3, 15, 8, 0);
     },
     [] { return T(2002, 3, 15, 9, 0); }, [] { return T(2004, 4, 15, 8, 0); }},
    {"the fifth Monday of a month with four falls in the next month",
     [](CEvent& e) {
       // February 2002 has Mondays on the 4th, 11th, 18th and 25th; the fifth would be day 32,
       // which is 4 March. Months is checked before the carry only, so March need not be selected.
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 0;
       e.WeekOrdinal = 5;
       e.WeekdayIndex = 0;
       e.Months = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
       e.StartDate = T(2002, 2, 1);
     },
     [] { return T(2002, 2, 1); }, [] { return T(2002, 3, 4, 8, 0); }},
    {"the first Monday of Jan and Jul, after a run in January",
     [](CEvent& e) {
       // The search starts in February and stops at July, whose first day in 2002 is itself a
       // Monday.
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 0;
       e.WeekOrdinal = 1;
       e.Months = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
       e.LastRun = T(2002, 1, 7, 8, 0);
     },
     [] { return T(2002, 1, 7, 9, 0); }, [] { return T(2002, 7, 1, 8, 0); }},
    {"ordinal form, never ran, this month's day before the start: next month",
     [](CEvent& e) {
       // 8 March lies before the start date, so the walk moves to April, where the second Friday
       // is the 12th.
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 0;
       e.WeekOrdinal = 2;
       e.WeekdayIndex = 4;  // second Friday: 8 March 2002
       e.StartDate = T(2002, 3, 9);
     },
     [] { return T(2002, 3, 1); }, [] { return T(2002, 4, 12, 8, 0); }},
    {"once, never ran, later today",
     [](CEvent& e) {
       // RunDate gives only the date: its 23:00 is ignored and the run is at the start time,
       // 08:00.
       e.ScheduleKind = kOnce;
       e.RunDate = T(2002, 3, 9, 23, 0);
     },
     [] { return T(2002, 3, 9, 7, 0); }, [] { return T(2002, 3, 9, 8, 0); }},
    {"once, never ran, time already past today: Expired",
     [](CEvent& e) {
       // The first pass gives 08:00, already past; the next pass then starts from a nonzero time,
       // for which a one-time event has no occurrence.
       e.ScheduleKind = kOnce;
       e.RunDate = T(2002, 3, 9);
     },
     [] { return T(2002, 3, 9, 9, 0); }, [] { return 0; }},
    {"once, after its run: Expired",
     [](CEvent& e) {
       // A nonzero LastRun is enough to end a one-time event, whatever its RunDate.
       e.ScheduleKind = kOnce;
       e.RunDate = T(2002, 3, 9);
       e.LastRun = T(2002, 3, 9, 8, 0);
     },
     [] { return T(2002, 3, 9, 8, 1); }, [] { return 0; }},
    {"end date today, next occurrence tomorrow: Expired",
     [](CEvent& e) {
       // The limit is 23:59:59 on the end date, not 06:00, but the next occurrence, 10 March
       // 08:00, is past that too.
       e.EndDateEnabled = 1;
       e.EndDate = T(2002, 3, 9, 6, 0);
     },
     [] { return T(2002, 3, 9, 9, 0); }, [] { return 0; }},
    {"an occurrence at the end date's 23:59:59 is allowed",
     [](CEvent& e) {
       // The run falls exactly on the limit, and only a result later than the limit is refused.
       e.StartTime = T(2002, 3, 1, 23, 59, 59);
       e.EndDateEnabled = 1;
       e.EndDate = T(2002, 3, 9, 6, 0);
     },
     [] { return T(2002, 3, 9, 9, 0); },
     [] { return T(2002, 3, 9, 23, 59, 59); }},
    {"repeat every 2 hours 08:00-17:00, last run 12:00: 14:00",
     [](CEvent& e) {
       // Repeats are counted from the day's first run: (12 − 8) / 2 + 1 = 3 steps of two hours
       // after 08:00.
       e.RepeatEnabled = 1;
       e.RepeatInterval = 2;
       e.RepeatUntil = T(2002, 3, 1, 17, 0);
       e.LastRun = T(2002, 3, 6, 12, 0);
     },
     [] { return T(2002, 3, 6, 12, 0, 30); },
     [] { return T(2002, 3, 6, 14, 0); }},
    {"repeat every 2 hours 08:00-17:00, last run 16:00: tomorrow 08:00",
     [](CEvent& e) {
       // The next step would be 18:00, past 17:00, so the repeat gives nothing and the daily step
       // takes over.
       e.RepeatEnabled = 1;
       e.RepeatInterval = 2;
       e.RepeatUntil = T(2002, 3, 1, 17, 0);
       e.LastRun = T(2002, 3, 6, 16, 0);
     },
     [] { return T(2002, 3, 6, 16, 0, 30); },
     [] { return T(2002, 3, 7, 8, 0); }},
    {"repeat every 5 hours from 20:00 to 23:59: never into the next day",
     [](CEvent& e) {
       // 20:00 + 5 hours is 01:00 on the next day. The until time is placed on the last run's own
       // date, so that step is too late.
       e.StartTime = T(2002, 3, 1, 20, 0);
       e.RepeatEnabled = 1;
       e.RepeatInterval = 5;
       e.RepeatUntil = T(2002, 3, 1, 23, 59);
       e.LastRun = T(2002, 3, 6, 20, 0);
     },
     [] { return T(2002, 3, 6, 20, 0, 30); },
     [] { return T(2002, 3, 7, 20, 0); }},
    {"repeat in minutes, walked on to the current time",
     [](CEvent& e) {
       // The walk passes 08:25, 08:50, 09:15 and 09:40, all before 10:03, and stops at 08:00 + 5 ×
       // 25 minutes = 10:05.
       e.RepeatEnabled = 1;
       e.RepeatInterval = 25;
       e.RepeatUnit = 0;
       e.RepeatUntil = T(2002, 3, 1, 23, 0);
       e.LastRun = T(2002, 3, 6, 8, 0);
     },
     [] { return T(2002, 3, 6, 10, 3); }, [] { return T(2002, 3, 6, 10, 5); }},
    {"a last run yesterday gets no repeat of yesterday",
     [](CEvent& e) {
       // Repeats are tried only when the run being stepped from is on the local date of now;
       // otherwise the daily step applies at once.
       e.RepeatEnabled = 1;
       e.RepeatInterval = 1;
       e.RepeatUntil = T(2002, 3, 1, 17, 0);
       e.LastRun = T(2002, 3, 5, 9, 0);
     },
     [] { return T(2002, 3, 6, 7, 0); }, [] { return T(2002, 3, 6, 8, 0); }},
    {"a run before the start time today: the day's first run follows",
     [](CEvent& e) {
       // A run at 07:00 precedes the day's first run, which is therefore still due; a plain daily
       // step would skip to 7 March.
       e.RepeatEnabled = 1;
       e.RepeatInterval = 3;
       e.RepeatUntil = T(2002, 3, 1, 17, 0);
       e.LastRun = T(2002, 3, 6, 7, 0);
     },
     [] { return T(2002, 3, 6, 7, 0, 30); },
     [] { return T(2002, 3, 6, 8, 0); }},
    {"the walk stops after 10000 passes, in the past",
     [](CEvent& e) { e.StartDate = T(1990, 1, 1); },
     [] { return T(2024, 6, 1); },
     [] {
       // Pass 1 gives the start date itself, so pass 10000 is 9999 days later, on 18 May 2017.
       // That is returned although now is in 2024.
       return MakeLocalTime(AddDays({1990, 1, 1}, kMaxRecurrencePasses - 1),
                            {8, 0, 0})
           .value();
     }},
};

class RecurrenceTest : public ::testing::TestWithParam<const char*> {
 protected:
  TimeZoneOverride tz_{GetParam()};
};

TEST_P(RecurrenceTest, NextRunFollowsTheSchedule) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    CEvent e = Daily8();
    c.set(e);
    EXPECT_EQ(NextRunTime(e, c.now()), c.expected());
  }
}

// Values the editors never offer, from a damaged file or an unchecked
// field: each behaves as the stated in-range schedule.
struct OddCase {
  // Both functions edit their own fresh copy of the daily event, and the two next runs must be
  // equal; no expected time is written down.
  const char* what;
  std::function<void(CEvent&)> odd;
  std::function<void(CEvent&)> same_as;
};

const OddCase kOddCases[] = {
    {"repeat interval 0 gives no repeats",
     [](CEvent& e) {
       // A 24-hour step from 08:00 always passes the end of the day, so an enabled repeat with
       // that interval is a schedule without repeats.
       e.RepeatEnabled = 1;
       e.RepeatInterval = 0;
     },
     [](CEvent& e) {
       e.RepeatEnabled = 1;
       e.RepeatInterval = 24;
     }},
    {"negative repeat interval gives no repeats",
     [](CEvent& e) {
       // The unit makes no difference: −3 × 60 is below 1, as it would be with hours, and the
       // repeat is dropped.
       e.RepeatEnabled = 1;
       e.RepeatInterval = -3;
       e.RepeatUnit = 0;
     },
     [](CEvent& e) {
       e.RepeatEnabled = 1;
       e.RepeatInterval = 24;
     }},
    {"every 0 days is every day", [](CEvent& e) { e.EveryNDays = 0; },
     [](CEvent&) {}},
    {"every -5 days is every day", [](CEvent& e) { e.EveryNDays = -5; },
     [](CEvent&) {}},
    {"every 0 weeks is every week",
     [](CEvent& e) {
       // With 0 left as it is, the weekly step would be 7 × 0 − 7 = −7 days and lead back into the
       // past; it is raised to 1 first.
       e.ScheduleKind = kWeekly;
       e.Weekdays = {0, 1, 0, 0, 0, 0, 0};
       e.EveryNWeeks = 0;
     },
     [](CEvent& e) {
       e.ScheduleKind = kWeekly;
       e.Weekdays = {0, 1, 0, 0, 0, 0, 0};
     }},
    {"ordinal 0 is the first",
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 0;
       e.WeekOrdinal = 0;
     },
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 0;
       e.WeekOrdinal = 1;
     }},
    {"ordinal 9 is the fifth",
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 0;
       // The ordinal is clamped, not wrapped, so 9 becomes 5 and may carry into the next month as
       // any fifth weekday does.
       e.WeekOrdinal = 9;
     },
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 0;
       e.WeekOrdinal = 5;
     }},
    {"weekday 7 is Monday",
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 0;
       e.WeekdayIndex = 7;
     },
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 0;
       e.WeekdayIndex = 0;
     }},
    {"weekday -1 is Sunday",
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 0;
       // The remainder of −1 is negative in C++, so 7 is added before a second modulo: (−1 + 7) %
       // 7 = 6.
       e.WeekdayIndex = -1;
     },
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 0;
       e.WeekdayIndex = 6;
     }},
    {"day -4 of the month is day 1",
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       // Any nonzero value chooses the day-of-month form, negative ones included; only 0 chooses
       // the ordinal weekday.
       e.DayOfMonth = -4;
     },
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 1;
     }},
    {"day 40 of the month is day 31",
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 40;
     },
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 31;
     }},
};

TEST_P(RecurrenceTest, OutOfRangeFieldsActAsTheNearestSchedule) {
  // One moment before the 08:00 start time, one just after it, and one near the end of the month,
  // so that day and month steps are both needed.
  const std::time_t nows[] = {T(2002, 3, 6, 7, 0), T(2002, 3, 6, 8, 0, 30),
                              T(2002, 3, 30, 12, 0)};
  for (const OddCase& c : kOddCases) {
    SCOPED_TRACE(c.what);
    for (std::time_t now : nows) {
      for (EventTime last :
           {EventTime{0}, T(2002, 3, 6, 7, 0), T(2002, 3, 6, 8, 0)}) {
        // An event cannot have run later than now; at 07:00 this leaves out the 08:00 run.
        if (last > now) continue;
        CEvent odd = Daily8(), same = Daily8();
        odd.LastRun = same.LastRun = last;
        c.odd(odd);
        c.same_as(same);
        EXPECT_EQ(NextRunTime(odd, now), NextRunTime(same, now))
            << now << " " << last;
      }
    }
  }
}

TEST_P(RecurrenceTest, UnknownScheduleKindHasNoRunOfItsOwn) {
  CEvent e = Daily8();
  // An unknown kind yields 0 on the first pass, which ends the walk as if there were no further
  // occurrence.
  e.ScheduleKind = 7;
  EXPECT_EQ(NextRunTime(e, T(2002, 3, 6)), 0);
}

// Whatever the fields hold, the walk ends, and after a run the next run
// lies later than the run (or there is none): the runner can never be
// made to start an event over and over.
TEST_P(RecurrenceTest, AfterARunTheNextRunIsLaterWhateverTheFields) {
  std::mt19937 random(2024);
  // The extremes test the arithmetic: intervals are widened to 64 bits before they are multiplied,
  // and a date that the C library cannot represent becomes 0, meaning no run.
  const int32_t odd_values[] = {INT32_MIN, -40, -7,    -1,       0,  1,
                                2,         5,   6,     7,        31, 32,
                                53,        365, 10000, INT32_MAX};
  auto odd = [&] { return odd_values[random() % std::size(odd_values)]; };
  auto any_time = [&] { return static_cast<EventTime>(random()); };
  auto near_time = [&] {
    // From September 2001 to May 2014, so that now, the end date and most start dates fall in the
    // same years.
    return static_cast<EventTime>(1'000'000'000 + random() % 400'000'000);
  };
  for (int i = 0; i < 400; ++i) {
    CEvent e;
    // Gives 0 to 4, so about one event in five has an unknown kind.
    e.ScheduleKind = static_cast<int32_t>(random() % 5);
    e.StartTime = any_time();
    e.StartDate = random() % 4 ? near_time() : any_time();
    e.EndDateEnabled = random() % 3 == 0;
    e.EndDate = near_time();
    e.RepeatEnabled = random() % 2;
    // All draws come from one generator, so adding, removing or reordering one changes every event
    // that follows.
    e.RepeatInterval =
        random() % 2 ? odd() : static_cast<int32_t>(random() % 90);
    e.RepeatUnit = random() % 2;
    e.RepeatUntil = any_time();
    e.EveryNDays = odd();
    e.EveryNWeeks = odd();
    e.DayOfMonth = random() % 2 ? odd() : static_cast<int32_t>(random() % 32);
    e.WeekOrdinal = odd();
    e.WeekdayIndex = odd();
    e.RunDate = near_time();
    // Each day is set one time in three and each month one in four, so some events have none
    // selected at all.
    for (uint8_t& b : e.Weekdays) b = random() % 3 == 0;
    for (uint8_t& b : e.Months) b = random() % 4 == 0;
    const std::time_t now = near_time();
    // The event has just run, recorded at the start of the current minute, so LastRun is at most
    // 59 seconds before now.
    e.LastRun = static_cast<EventTime>(TruncateSeconds(now));
    const std::time_t next = NextRunTime(e, now);
    // With the fixed seed, the index is enough to find the failing event again.
    SCOPED_TRACE(i);
    if (next != 0) {
      EXPECT_GT(next, e.LastRun);
      // The start date is not checked here: when it lies far ahead, the walk may use up its passes
      // before reaching it.
      EXPECT_GE(next, now);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, RecurrenceTest,
                         ::testing::Values("America/New_York", "Europe/Berlin",
                                           "UTC", "Australia/Lord_Howe"),
                         [](const auto& info) {
                           // A test name may hold only letters, digits and underscores, so
                           // America/New_York becomes America_New_York.
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '/') c = '_';
                           }
                           return name;
                         });

}  // namespace

}  // namespace bw
