// The built-in spoken-digit recording (resources/digits/, made by
// make-digits.sh there), compiled into the program as its two parts: the
// RIFF/WAVE file and its label list, exactly as the files hold them.
// Both are empty when the build found no recording.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace bw {

std::span<const std::byte> DigitRecordingWave();
std::string_view DigitRecordingLabels();

}  // namespace bw
