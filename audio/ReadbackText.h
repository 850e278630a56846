// ReadbackText: the text the autopatch speaks to read a dialled telephone
// number back on the air, for ClipSpeaker. Its decimal digits, separated
// by spaces; a "." follows the digit in the number's last position and,
// when the number is exactly 7 characters long, the one in its third
// position, so that the groups end on the falling clips. Other characters
// are skipped (their positions still count).
//   "5551212" -> "5 5 5. 1 2 1 2."
#pragma once

#include <string>
#include <string_view>

namespace bw {

std::string ReadbackText(std::string_view number);

}  // namespace bw
