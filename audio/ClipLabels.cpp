#include "audio/ClipLabels.h"

#include <charconv>

namespace bw {

namespace {

std::vector<std::string_view> Split(std::string_view text,
                                    std::string_view separators) {
  std::vector<std::string_view> parts;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find_first_of(separators, at);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    // Neighbouring separators, as in ", ", give no empty part.
    if (stop > at) parts.push_back(text.substr(at, stop - at));
    at = stop + 1;
  }
  return parts;
}

bool ParseMs(std::string_view text, long& value) {
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole part must be a number: "12x" stops early and fails, as does a value too large for
  // long.
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

}  // namespace

ClipMap ParseClipLabels(std::string_view text) {
  ClipMap clips;
  const std::vector<std::string_view> parts = Split(text, " ,\r\n");
  // Eight parts give two triples; the last two are ignored. A rejected triple still uses up its
  // three parts.
  for (size_t i = 0; i + 2 < parts.size(); i += 3) {
    ClipSpan span;
    if (ParseMs(parts[i + 1], span.start_ms) &&
        ParseMs(parts[i + 2], span.end_ms)) {
      // A repeated label keeps its last valid span.
      clips[std::string(parts[i])] = span;
    }
  }
  return clips;
}

std::vector<std::string> SplitClipWords(std::string_view text) {
  std::vector<std::string> words;
  for (std::string_view w : Split(text, " \r\n,;-!")) words.emplace_back(w);
  return words;
}

// The pointer refers into `clips` and lasts only as long as that entry.
const ClipSpan* FindClip(const ClipMap& clips, std::string_view word) {
  if (auto it = clips.find(word); it != clips.end()) return &it->second;
  // A lone "." is not shortened to an empty label.
  if (word.size() > 1 && word.back() == '.') {
    if (auto it = clips.find(word.substr(0, word.size() - 1));
        it != clips.end()) {
      return &it->second;
    }
  }
  return nullptr;
}

}  // namespace bw
