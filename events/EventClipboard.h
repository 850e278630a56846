// EventClipboard: the clipboard data of one event. The format is
// registered under the name "Bellwarden Event"; its data is the event's
// record exactly as the event file holds it (version 2). A block may be
// longer than the record: a reader reads one record from its start and
// ignores the rest. Copying also offers the event's Name as plain text.
//
// How the desktop reaches the clipboard is the window's business; this is
// only the data.
//
// Threads: any.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "events/CEvent.h"
#include "platform/Result.h"

namespace bw {

inline constexpr std::string_view kEventClipboardFormat = "Bellwarden Event";

struct EventClipboardData {
  std::string record;      // in the "Bellwarden Event" format
  std::string plain_text;  // Name and a terminating zero byte
};

EventClipboardData MakeEventClipboardData(const CEvent& event);

// The event at the start of `block`, NextRun 0. Fails with
// kEventClipboardIncomplete when the block does not hold a complete record.
Result<std::unique_ptr<CEvent>> ReadEventClipboardRecord(
    std::string_view block);

}  // namespace bw
