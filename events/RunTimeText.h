// RunTimeText: how the station writes times of day and run times.
//
// Patterns are strftime patterns in which "#" after "%" suppresses the
// leading zero of the number that follows ("%#I:%M %p" gives "8:05 AM").
// The AM/PM designator is always "AM" or "PM", whatever the C locale, so
// that the texts read the same in every station's log and web page.
//
// Threads: any, as for LocalCalendar.h.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace bw {

// "%H:%M" with the 24HourTime setting, else "%#I:%M %p".
std::string_view TimeOfDayFormat(bool twenty_four_hour);

// Times are formatted with FormatLocalTime (platform/TimeFormat.h).

// The time of day of `t`, a blank, then "Today", "Yesterday", "Tomorrow"
// (by the difference of the local dates of `now` and `t`) or the date of
// `t` as "%#m/%#d/%y": "8:00 AM Tomorrow", "14:30 Today", "8:00 AM 3/4/02".
std::string FormatRunTime(std::time_t t, std::time_t now,
                          bool twenty_four_hour);

}  // namespace bw
