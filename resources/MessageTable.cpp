#include "resources/MessageTable.h"

#include <array>

namespace bw {

namespace {

#define BW_MESSAGE(key, id, text) MessageRow{#key, id, text},
constexpr MessageRow kRows[] = {
#include "messages/audio.inc"
#include "messages/autopatch.inc"
#include "messages/controller.inc"
#include "messages/core.inc"
#include "messages/dtmf.inc"
#include "messages/events.inc"
#include "messages/link.inc"
#include "messages/mixer.inc"
#include "messages/speech.inc"
#include "messages/station.inc"
};
#undef BW_MESSAGE

}  // namespace

const MessageRow* FindMessage(std::string_view key) {
  for (const MessageRow& row : kRows) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

std::span<const MessageRow> AllMessages() { return kRows; }

const MessageRow* FindMessage(uint32_t id) {
  // Unnumbered rows share 0, so a search would return an arbitrary one of them.
  if (id == 0) return nullptr;
  for (const MessageRow& row : kRows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

std::string FormatText(std::string_view text, std::string_view insert1,
                       std::string_view insert2) {
  std::string out;
  out.reserve(text.size() + insert1.size() + insert2.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Other percent signs stay as they are, including one at the end. Inserted text is not scanned
    // again, so a "%2" inside insert1 is shown literally.
    if (text[i] == '%' && i + 1 < text.size() &&
        (text[i + 1] == '1' || text[i + 1] == '2')) {
      out += text[i + 1] == '1' ? insert1 : insert2;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string FormatMessage(std::string_view key, std::string_view insert1,
                          std::string_view insert2) {
  const MessageRow* row = FindMessage(key);
  return FormatText(row ? row->text : key, insert1, insert2);
}

}  // namespace bw
