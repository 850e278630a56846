// ClipLabels: the label list of a clip recording, and the words of a text
// to be spoken from it.
//
// The list is plain text split at spaces, commas, carriage returns and
// line feeds into triples: label, start and end in milliseconds from the
// start of the recording's samples ("4.,7920,8520"). A triple whose start
// or end is not a whole non-negative number is left out; an incomplete
// last triple too.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

struct ClipSpan {
  long start_ms = 0;
  long end_ms = 0;
};

using ClipMap = std::map<std::string, ClipSpan, std::less<>>;

ClipMap ParseClipLabels(std::string_view text);

// The words of `text`, split at spaces, carriage returns, line feeds,
// commas, semicolons, hyphens and exclamation marks; empty words dropped.
std::vector<std::string> SplitClipWords(std::string_view text);

// The clip that speaks `word`: the word's own label, or, for a word
// ending in "." without a label of its own, the word without it ("4."
// falls back to "4"). Null when there is none.
const ClipSpan* FindClip(const ClipMap& clips, std::string_view word);

}  // namespace bw
