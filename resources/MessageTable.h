// The message table: every text that the activity log, message boxes, the
// terminal and the web page show, keyed by name. Texts may hold the inserts
// "%1" and "%2". Messages that had a number in the station's original
// string table keep it (61209, 61212, ...); the others have 0.
//
// The rows live in resources/messages/*.inc, one file per subsystem:
//   BW_MESSAGE(kCannotStartMixer, 61212, "Cannot start output audio mixer
//   (%1)")
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bw {

struct MessageRow {
  std::string_view key;
  uint32_t id;
  std::string_view text;
};

// The row for `key`, or nullptr when there is none.
const MessageRow* FindMessage(std::string_view key);
// The row with this number, or nullptr.
const MessageRow* FindMessage(uint32_t id);
// Every row, in the order of the files.
std::span<const MessageRow> AllMessages();

// The text of `key` with "%1" and "%2" replaced (absent inserts are empty).
// An unknown key gives the key itself, so nothing is ever lost.
std::string FormatMessage(std::string_view key, std::string_view insert1 = {},
                          std::string_view insert2 = {});
// The same for a ready-made text that may hold inserts.
std::string FormatText(std::string_view text, std::string_view insert1 = {},
                       std::string_view insert2 = {});

}  // namespace bw
