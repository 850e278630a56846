// Recurrence: when an event's schedule next runs.
//
// The next run is the first occurrence of the schedule that lies at or
// after `now` and on or after the local midnight of the start date, found
// by walking the schedule onward from LastRun (or from the start date when
// the event never ran): at most kMaxRecurrencePasses occurrences, after
// which the last one is taken even though it is in the past. Occurrences
// that passed unseen are skipped, never made up.
//
// Calendar steps are steps of local dates, and a run time is made from a
// local date and the start time's local hour, minute and second
// (LocalCalendar.h), so schedules keep their local times across
// daylight-saving changes. Repeats within a day are steps of elapsed time
// from the day's first run.
//
// Values outside the ranges the editors offer (a damaged file, or a
// repeat interval the properties sheet let through) never stall the walk
// and never index outside a table:
//   RepeatInterval below 1: the day's first run only, no repeats.
//   EveryNDays, EveryNWeeks below 1: taken as 1.
//   DayOfMonth below 0 or above 31: taken as 1 or 31.
//   WeekOrdinal below 1 or above 5: taken as 1 or 5 (a stored 0 is still
//   worded "zeroeth", the word the schedule text has for it).
//   WeekdayIndex outside 0..6: taken modulo 7 (7 is Monday, −1 Sunday).
//   ScheduleKind outside 0..3: no occurrence of its own (repeats within
//   a day that the event already ran on still apply).
//
// Threads: any, as for LocalCalendar.h.
#pragma once

#include <ctime>

namespace bw {

class CEvent;

inline constexpr int kMaxRecurrencePasses = 10000;

// The next run time of `event` seen from `now`, or 0 when there is none.
// Reads only the stored fields; NextRun is neither read nor written.
std::time_t NextRunTime(const CEvent& event, std::time_t now);

// The weekday values that NextRunTime and the schedule text use.
int EffectiveWeekOrdinal(const CEvent& event);
int EffectiveWeekdayIndex(const CEvent& event);

}  // namespace bw
