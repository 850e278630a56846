#include <gtest/gtest.h>

#include <functional>

#include "events/CEvent.h"
#include "events/ScheduleText.h"
#include "platform/testing/TimeZoneOverride.h"

namespace bw {

namespace {

// Depends on the time zone in force at the call, so it may run only after the test has set one.
EventTime T(int y, int mo, int d, int h = 0, int mi = 0) {
  return static_cast<EventTime>(Local(y, mo, d, h, mi));
}

// At 8:00 AM every day, starting 3/4/02.
CEvent Base() {
  CEvent e;
  // Time and date are stored apart, with different hours on purpose: the text must take 8:00 from
  // StartTime and ignore the 13:00 in StartDate.
  e.StartTime = T(2002, 3, 4, 8, 0);
  e.StartDate = T(2002, 3, 4, 13, 0);
  e.EveryNDays = e.EveryNWeeks = 1;
  e.RepeatInterval = 1;
  // Has no effect until a row enables repeating; the two-hour row relies on this value for
  // "hour(s)".
  e.RepeatUnit = 1;
  e.Months.fill(1);
  e.DayOfMonth = 1;
  e.WeekOrdinal = 1;
  return e;
}

// The flag comes last with a default, so that rows for the 12-hour clock can leave it out.
struct Case {
  const char* expected;
  std::function<void(CEvent&)> set;
  bool twenty_four_hour = false;
};

// The table is built before the test sets its time zone. Times are therefore made inside the
// lambdas, which run later, and not stored in the rows.
const Case kCases[] = {
    {"At 8:00 AM every day, starting 3/4/02", [](CEvent&) {}},
    {"At 08:00 every day, starting 3/4/02", [](CEvent&) {}, true},
    {"At 8:00 AM every 3 days, starting 3/4/02",
     [](CEvent& e) { e.EveryNDays = 3; }},
    {"At 8:00 AM every Mon, Wed, Fri of every week, starting 3/4/02",
     [](CEvent& e) {
       e.ScheduleKind = kWeekly;
       e.Weekdays = {1, 0, 1, 0, 1, 0, 0};
     }},
    {"At 6:30 PM every Sat of every 2 weeks, starting 3/4/02 and ending "
     "12/31/02",
     [](CEvent& e) {
       e.ScheduleKind = kWeekly;
       e.StartTime = T(2002, 3, 4, 18, 30);
       e.Weekdays = {0, 0, 0, 0, 0, 1, 0};
       e.EveryNWeeks = 2;
       e.EndDateEnabled = 1;
       e.EndDate = T(2002, 12, 31, 23, 0);
     }},
    {"At 18:30 every Sat of every 2 weeks, starting 3/4/02",
     [](CEvent& e) {
       e.ScheduleKind = kWeekly;
       e.StartTime = T(2002, 3, 4, 18, 30);
       e.Weekdays = {0, 0, 0, 0, 0, 1, 0};
       e.EveryNWeeks = 2;
     },
     true},
    {"At 8:00 AM every  of every week, starting 3/4/02",
     [](CEvent& e) { e.ScheduleKind = kWeekly; }},
    {"At 8:00 AM on day 15 of every month, starting 3/4/02",
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 15;
     }},
    {"At 8:00 AM on the first Mon of Jan, Jul, starting 3/4/02",
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       // Zero switches to the ordinal form; the ordinal 1 from Base gives "first".
       e.DayOfMonth = 0;
       e.Months = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
     }},
    {"At 8:00 AM on the fifth Sun of Dec, starting 3/4/02",
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 0;
       e.WeekOrdinal = 5;
       e.WeekdayIndex = 6;
       e.Months = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
     }},
    {"At 8:00 AM on day 15 of starting 3/4/02",
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 15;
       e.Months.fill(0);
     }},
    {"At 9:00 AM on 3/9/02",
     [](CEvent& e) {
       e.ScheduleKind = kOnce;
       e.StartTime = T(2002, 3, 9, 9, 0);
       // The 17:00 must not show: only the date is taken from RunDate, and 9:00 comes from
       // StartTime.
       e.RunDate = T(2002, 3, 9, 17, 0);
     }},
    {"Every 30 minute(s) from 8:00 AM to 11:59 PM every day, starting 3/4/02",
     [](CEvent& e) {
       e.RepeatEnabled = 1;
       e.RepeatInterval = 30;
       e.RepeatUnit = 0;
       e.RepeatUntil = T(2002, 3, 4, 23, 59);
     }},
    {"Every 2 hour(s) from 12:00 PM to 12:45 AM every day, starting 3/4/02",
     [](CEvent& e) {
       e.StartTime = T(2002, 3, 4, 12, 0);
       e.RepeatEnabled = 1;
       e.RepeatInterval = 2;
       // Lies before the start time. The text shows both ends as stored, without ordering them.
       e.RepeatUntil = T(2002, 3, 4, 0, 45);
     }},
    {"At 8:00 AM  and ending 3/4/02",
     [](CEvent& e) {
       // Matches no schedule kind, so the end date follows the clock part directly, with two
       // blanks between them.
       e.ScheduleKind = 9;
       e.EndDateEnabled = 1;
       e.EndDate = e.StartDate;
     }},
    // Out of the editors' ranges: never outside the word tables.
    {"At 8:00 AM on the zeroeth Mon of every month, starting 3/4/02",
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 0;
       e.WeekOrdinal = 0;
     }},
    {"At 8:00 AM on the fifth Wed of every month, starting 3/4/02",
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 0;
       e.WeekOrdinal = 77;
       // 9 modulo 7 is 2, which is Wednesday when Monday is 0.
       e.WeekdayIndex = 9;
     }},
    {"At 8:00 AM on the first Sun of every month, starting 3/4/02",
     [](CEvent& e) {
       e.ScheduleKind = kMonthly;
       e.DayOfMonth = 0;
       e.WeekOrdinal = -3;
       // The modulo must come out non-negative: -1 becomes 6, Sunday.
       e.WeekdayIndex = -1;
     }},
};

TEST(ScheduleTextTest, DescribesEverySchedule) {
  TimeZoneOverride tz("America/New_York");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    CEvent e = Base();
    c.set(e);
    EXPECT_EQ(ScheduleText(e, c.twenty_four_hour), c.expected);
    EXPECT_EQ(e.GetScheduleText(c.twenty_four_hour), c.expected);
  }
}

}  // namespace

}  // namespace bw
