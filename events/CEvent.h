// CEvent: one scheduled announcement, with its schedule and run times.
//
// The record is a plain value: the event list owns its records (one per
// row), editors work on copies. Stored times are signed 32-bit seconds
// since 1970-01-01 00:00:00 UTC (0 = none), exactly as the event file
// holds them; only their local date or local time of day is used where
// the field says so. Texts are bytes, kept without any conversion.
//
// NextRun is never stored and never copied by CopyTo: it is computed by
// ComputeNextRun from the other fields and the current time, which every
// caller passes in (the station's clock, so that tests run in virtual
// time).
//
// Threads: none of its own; the station uses records on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "platform/Status.h"

namespace bw {

class ArchiveReader;
class ArchiveWriter;

using EventTime = int32_t;

enum EventTypeValue : int32_t {
  kRecordedVoice = 0,     // Source is a .wav or .mp3 file
  kSynthesizedVoice = 1,  // Source is a .txt file that is spoken
  kCwAnnouncement = 2,    // listed and scheduled; nothing is played
};

enum ScheduleKindValue : int32_t {
  kDaily = 0,
  kWeekly = 1,
  kMonthly = 2,
  kOnce = 3
};

class CEvent {
 public:
  // The fields, in the order of the record format. A default-constructed
  // record is all zero and empty ("no defaults").
  std::string Name;
  int32_t EventType = 0;
  std::string Source;
  int32_t Reserved1 = 0;
  EventTime LastRun = 0;
  std::time_t NextRun = 0;  // 0 = no further run ("Expired")
  int32_t ScheduleKind = 0;
  EventTime StartTime = 0;  // its local time of day is the run time
  EventTime StartDate = 0;  // its local date: no run before this day
  int32_t EndDateEnabled = 0;
  EventTime EndDate = 0;  // its local date: no run after 23:59:59 of it
  int32_t RepeatEnabled = 0;
  int32_t RepeatInterval = 0;
  int32_t RepeatUnit = 0;     // 0 minutes, otherwise hours
  EventTime RepeatUntil = 0;  // its local time of day ends the repeats
  int32_t EveryNDays = 0;
  int32_t EveryNWeeks = 0;
  std::array<uint8_t, 7> Weekdays{};  // Monday first; nonzero = selected
  int32_t DayOfMonth = 0;             // 0 selects WeekOrdinal/WeekdayIndex
  int32_t WeekOrdinal = 0;            // 1 first … 5 fifth
  int32_t WeekdayIndex = 0;           // 0 Monday … 6 Sunday
  std::array<uint8_t, 12> Months{};   // January first; nonzero = selected
  EventTime RunDate = 0;              // Once: its local date
  std::string DtmfTrigger;            // empty = none
  std::string Reserved2;
  std::string Reserved3;

  // Sets every field but NextRun to the defaults of a new event, taking
  // `now` for the start time and the dates.
  void ApplyDefaults(std::time_t now);

  // Copies every field except NextRun into `target` and returns it;
  // `target` keeps its own NextRun.
  CEvent& CopyTo(CEvent& target) const;
  // A new record with every field except NextRun (which is 0).
  std::unique_ptr<CEvent> Copy() const;

  // Appends the record in the event-file format, version 2.
  void Serialize(ArchiveWriter& archive) const;
  // Reads one record (version 1 or 2) from `archive`, filling every stored
  // field; NextRun is untouched, and a version-1 record leaves DtmfTrigger,
  // Reserved2 and Reserved3 as they were. Fails with kEventRecordIncomplete
  // (byte offset as %1) when the bytes end inside the record or at its
  // start, and with kEventRecordEmpty when its first text is empty; the
  // fields are then partly read and the record should be dropped.
  Status Serialize(ArchiveReader& archive);

  // The schedule arithmetic and texts (Recurrence.h, ScheduleText.h,
  // RunTimeText.h). `now` is the current time; `twenty_four_hour` is the
  // 24HourTime setting.
  //
  // Computes the next run at or after `now`, stores it in NextRun and
  // returns it (0 = no further run).
  std::time_t ComputeNextRun(std::time_t now);
  // "Expired" when NextRun is 0, else FormatRunTime(NextRun); with
  // `recompute`, ComputeNextRun(now) first.
  std::string GetNextRunText(bool recompute, std::time_t now,
                             bool twenty_four_hour);
  // "Never" when LastRun is 0, else FormatRunTime(LastRun).
  std::string GetLastRunText(std::time_t now, bool twenty_four_hour) const;
  // The schedule described in words ("At 8:00 AM every day, starting 3/4/02").
  std::string GetScheduleText(bool twenty_four_hour) const;
};

}  // namespace bw
