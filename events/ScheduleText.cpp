#include "events/ScheduleText.h"

#include <algorithm>
#include <string_view>

#include "events/CEvent.h"
#include "events/Recurrence.h"
#include "events/RunTimeText.h"
#include "platform/TimeFormat.h"

namespace bw {

namespace {

// Monday comes first, matching the order of the event's Weekdays array, which is indexed in step
// with this table.
constexpr std::string_view kWeekdayNames[7] = {"Mon", "Tue", "Wed", "Thu",
                                               "Fri", "Sat", "Sun"};
constexpr std::string_view kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr",
                                              "May", "Jun", "Jul", "Aug",
                                              "Sep", "Oct", "Nov", "Dec"};
constexpr std::string_view kOrdinalWords[6] = {"zeroeth", "first",  "second",
                                               "third",   "fourth", "fifth"};
constexpr std::string_view kDateFormat = "%#m/%#d/%y";

// A stored 0 to 5 is worded as it stands, so 0 reads "zeroeth"; other values go through
// EffectiveWeekOrdinal, which turns 77 into 5 and -3 into 1. The result must stay below 6 to index
// the table.
std::string_view OrdinalWord(const CEvent& e) {
  const int ordinal = e.WeekOrdinal >= 0 && e.WeekOrdinal <= 5
                          ? e.WeekOrdinal
                          : EffectiveWeekOrdinal(e);
  return kOrdinalWords[ordinal];
}

std::string Date(std::time_t t) { return FormatLocalTime(kDateFormat, t); }

}  // namespace

std::string ScheduleText(const CEvent& e, bool twenty_four_hour) {
  const std::string_view f = TimeOfDayFormat(twenty_four_hour);
  std::string s;
  if (e.RepeatEnabled != 0) {
    s = "Every " + std::to_string(e.RepeatInterval) +
        (e.RepeatUnit == 0 ? " minute" : " hour") + "(s) from " +
        FormatLocalTime(f, e.StartTime) + " to " +
        FormatLocalTime(f, e.RepeatUntil) + " ";
  } else {
    s = "At " + FormatLocalTime(f, e.StartTime) + " ";
  }

  switch (e.ScheduleKind) {
    case kDaily:
      s += e.EveryNDays == 1
               ? std::string("every day, starting ")
               : "every " + std::to_string(e.EveryNDays) + " days, starting ";
      s += Date(e.StartDate);
      break;
    case kWeekly: {
      s += "every ";
      bool first = true;
      for (int w = 0; w < 7; ++w) {
        // The comma goes before each chosen day except the first. With no day chosen the list is
        // empty and two blanks meet: "every  of every week".
        if (e.Weekdays[w] == 0) continue;
        if (!first) s += ", ";
        s += kWeekdayNames[w];
        first = false;
      }
      s += e.EveryNWeeks == 1 ? std::string(" of every week, starting ")
                              : " of every " + std::to_string(e.EveryNWeeks) +
                                    " weeks, starting ";
      s += Date(e.StartDate);
      break;
    }
    case kMonthly: {
      // A nonzero day of the month wins; the ordinal and weekday count only when it is 0.
      if (e.DayOfMonth != 0) {
        s += "on day " + std::to_string(e.DayOfMonth) + " of ";
      } else {
        s += "on the ";
        s += OrdinalWord(e);
        s += ' ';
        s += kWeekdayNames[EffectiveWeekdayIndex(e)];
        s += " of ";
      }
      const bool every_month = std::all_of(e.Months.begin(), e.Months.end(),
                                           [](uint8_t m) { return m != 0; });
      if (every_month) {
        s += "every month, ";
      } else {
        // Each month brings its own comma, giving "Jan, Jul, starting"; with no month set the text
        // runs straight on as "of starting".
        for (int m = 0; m < 12; ++m) {
          if (e.Months[m] == 0) continue;
          s += kMonthNames[m];
          s += ", ";
        }
      }
      s += "starting ";
      s += Date(e.StartDate);
      break;
    }
    case kOnce:
      s += "on " + Date(e.RunDate);
      break;
    // An unknown kind adds nothing, so the blank after the clock part remains.
    default:
      break;
  }
  if (e.EndDateEnabled != 0) s += " and ending " + Date(e.EndDate);
  return s;
}

}  // namespace bw
