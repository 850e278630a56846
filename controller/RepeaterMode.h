// The station's operating mode, from the two settings that select it.
#pragma once

#include <string_view>

namespace bw {

// RepeaterMode 1 gives "Simplex Repeater" when `simplex` is nonzero, else
// "Repeater"; 0 gives "Announcement Machine"; any other value "Simplex
// Autopatch".
inline std::string_view RepeaterModeText(int repeater_mode, int simplex) {
  if (repeater_mode == 1) return simplex != 0 ? "Simplex Repeater" : "Repeater";
  if (repeater_mode == 0) return "Announcement Machine";
  return "Simplex Autopatch";
}

}  // namespace bw
