#include "events/RunTimeText.h"

#include "events/LocalCalendar.h"
#include "platform/TimeFormat.h"

namespace bw {

std::string_view TimeOfDayFormat(bool twenty_four_hour) {
  return twenty_four_hour ? "%H:%M" : "%#I:%M %p";
}

std::string FormatRunTime(std::time_t t, std::time_t now,
                          bool twenty_four_hour) {
  std::string text = FormatLocalTime(TimeOfDayFormat(twenty_four_hour), t);
  text += ' ';
  // The count runs from t to now, so past runs are positive: t on 3/5 with now on 3/6 gives 1.
  switch (DaysBetween(LocalDateOf(t), LocalDateOf(now))) {
    case 0:
      text += "Today";
      break;
    case 1:
      text += "Yesterday";
      break;
    case -1:
      text += "Tomorrow";
      break;
    default:
      text += FormatLocalTime("%#m/%#d/%y", t);
      break;
  }
  return text;
}

}  // namespace bw
