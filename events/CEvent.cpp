#include "events/CEvent.h"

#include "events/EventArchive.h"
#include "events/LocalCalendar.h"
#include "events/Recurrence.h"
#include "events/RunTimeText.h"
#include "events/ScheduleText.h"

namespace bw {

namespace {

constexpr std::string_view kVersionMarker = "$VER";
constexpr uint32_t kFormatVersion = 2;

}  // namespace

void CEvent::ApplyDefaults(std::time_t now) {
  const auto now32 = static_cast<EventTime>(now);
  Name = "New Event";
  EventType = kRecordedVoice;
  Source.clear();
  Reserved1 = 0;
  LastRun = 0;
  ScheduleKind = kDaily;
  StartTime = StartDate = EndDate = RunDate = now32;
  EndDateEnabled = 0;
  RepeatEnabled = 0;
  RepeatInterval = 1;
  RepeatUnit = 1;
  // Repetition ends by default with today's last second. Where clocks going back repeat that hour,
  // the later pass is meant; if no such time can be made, now is used.
  const std::optional<std::time_t> last_second = MakeLocalTime(
      LocalDateOf(now), TimeOfDay{23, 59, 59}, RepeatedHour::kLater);
  RepeatUntil = static_cast<EventTime>(last_second ? *last_second : now);
  EveryNDays = EveryNWeeks = 1;
  Weekdays.fill(1);
  DayOfMonth = WeekOrdinal = 1;
  WeekdayIndex = 0;
  Months.fill(1);
  DtmfTrigger.clear();
  Reserved2.clear();
  Reserved3.clear();
}

CEvent& CEvent::CopyTo(CEvent& target) const {
  // The assignment below overwrites every field, so the target's NextRun is set aside and put
  // back.
  const std::time_t kept = target.NextRun;
  target = *this;
  target.NextRun = kept;
  return target;
}

std::unique_ptr<CEvent> CEvent::Copy() const {
  auto copy = std::make_unique<CEvent>();
  CopyTo(*copy);
  return copy;
}

void CEvent::Serialize(ArchiveWriter& a) const {
  a.WriteText(kVersionMarker);
  a.WriteU32(kFormatVersion);
  a.WriteText(Name);
  a.WriteI32(EventType);
  a.WriteText(Source);
  for (int32_t v : {Reserved1, LastRun, ScheduleKind, StartTime, StartDate,
                    EndDateEnabled, EndDate, RepeatEnabled, RepeatInterval,
                    RepeatUnit, RepeatUntil, EveryNDays, EveryNWeeks}) {
    a.WriteI32(v);
  }
  a.WriteBytes(Weekdays.data(), Weekdays.size());
  a.WriteI32(DayOfMonth);
  a.WriteI32(WeekOrdinal);
  a.WriteI32(WeekdayIndex);
  a.WriteBytes(Months.data(), Months.size());
  a.WriteI32(RunDate);
  a.WriteText(DtmfTrigger);
  a.WriteText(Reserved2);
  a.WriteText(Reserved3);
}

Status CEvent::Serialize(ArchiveReader& a) {
  // Taken before the first read, so that both errors name where the record begins, not where
  // reading stopped.
  const size_t start = a.Offset();
  auto incomplete = [&] {
    return Status::Failure("kEventRecordIncomplete", std::to_string(start));
  };
  std::string first;
  if (!a.ReadText(first)) return incomplete();
  if (first.empty()) {
    return Status::Failure("kEventRecordEmpty", std::to_string(start));
  }
  // A record without the marker counts as version 1, and the text already read is its name.
  uint32_t version = 1;
  if (first == kVersionMarker) {
    if (!a.ReadU32(version) || !a.ReadText(Name)) return incomplete();
  } else {
    Name = std::move(first);
  }
  a.ReadI32(EventType);
  a.ReadText(Source);
  for (int32_t* v :
       {&Reserved1, &LastRun, &ScheduleKind, &StartTime, &StartDate,
        &EndDateEnabled, &EndDate, &RepeatEnabled, &RepeatInterval, &RepeatUnit,
        &RepeatUntil, &EveryNDays, &EveryNWeeks}) {
    a.ReadI32(*v);
  }
  a.ReadBytes(Weekdays.data(), Weekdays.size());
  a.ReadI32(DayOfMonth);
  a.ReadI32(WeekOrdinal);
  a.ReadI32(WeekdayIndex);
  a.ReadBytes(Months.data(), Months.size());
  a.ReadI32(RunDate);
  // Version 1 records end with RunDate; for them these three fields keep what the event held
  // before.
  if (version >= 2) {
    a.ReadText(DtmfTrigger);
    a.ReadText(Reserved2);
    a.ReadText(Reserved3);
  }
  // Once a read has failed every later one fails too: one check suffices.
  if (a.Failed()) return incomplete();
  return Status::Ok();
}

std::time_t CEvent::ComputeNextRun(std::time_t now) {
  NextRun = NextRunTime(*this, now);
  return NextRun;
}

std::string CEvent::GetNextRunText(bool recompute, std::time_t now,
                                   bool twenty_four_hour) {
  // Without recompute the text shows the stored NextRun, however old; 0 stands for no further run.
  if (recompute) ComputeNextRun(now);
  if (NextRun == 0) return "Expired";
  return FormatRunTime(NextRun, now, twenty_four_hour);
}

std::string CEvent::GetLastRunText(std::time_t now,
                                   bool twenty_four_hour) const {
  // ApplyDefaults sets LastRun to 0, so a new event reads "Never".
  if (LastRun == 0) return "Never";
  return FormatRunTime(LastRun, now, twenty_four_hour);
}

std::string CEvent::GetScheduleText(bool twenty_four_hour) const {
  return ScheduleText(*this, twenty_four_hour);
}

}  // namespace bw
