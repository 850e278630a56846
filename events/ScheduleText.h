// ScheduleText: an event's schedule in words, as the event list's
// "Schedule" column, the Schedule page, the wizard's summary and the
// printed list show it:
//   "At 8:00 AM every Mon, Wed, Fri of every week, starting 3/4/02"
//   "Every 30 minute(s) from 8:00 AM to 11:59 PM every day, starting 3/4/02"
//
// Numbers are shown as stored. A WeekOrdinal outside 0..5 is worded as
// the ordinal the schedule runs on (first or fifth), a WeekdayIndex
// outside 0..6 as its weekday modulo 7 (Recurrence.h).
//
// Threads: any, as for LocalCalendar.h.
#pragma once

#include <string>

namespace bw {

class CEvent;

std::string ScheduleText(const CEvent& event, bool twenty_four_hour);

}  // namespace bw
