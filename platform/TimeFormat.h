// Time texts in the station's patterns: strftime patterns in which "#"
// after "%" suppresses a leading zero ("%#I:%M %p" gives "3:05 PM").
// H I M S d m y Y p and %% are done here, independent of the locale ("%p"
// is always AM or PM); any other conversion goes to strftime. A time the C
// library cannot convert gives the empty text.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace bw {

// `t` in local time (the TZ environment) formatted with `pattern`.
std::string FormatLocalTime(std::string_view pattern, std::time_t t);
// The same for broken-down time already in hand.
std::string FormatTm(std::string_view pattern, const std::tm& tm);

}  // namespace bw
