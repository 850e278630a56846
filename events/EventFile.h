// EventFile: "Events.dat", the records of all events in list order, back
// to back, each in the format of CEvent::Serialize (version 2 written,
// versions 1 and 2 read). No header, no count, nothing after the last
// record: an empty list is an empty file.
//
// Reading stops at the first record that cannot be read: the bytes end
// inside it, or its first text is empty. Every complete record before it
// is kept; the rest is reported, never fatal.
//
// Threads: any; the functions share nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "events/CEvent.h"
#include "platform/Result.h"
#include "platform/Status.h"

namespace bw {

// The event file of a data folder: `data_folder` + "/Events.dat".
std::string EventFilePath(std::string_view data_folder);

// The largest event file that is read (10,000 events take about 1.5 MB).
inline constexpr size_t kMaxEventFileBytes = size_t{256} << 20;

struct EventFileContents {
  std::vector<std::unique_ptr<CEvent>> events;  // NextRun 0, not computed
  bool damaged = false;      // bytes after the last complete record dropped
  size_t damage_offset = 0;  // where the first incomplete record begins
};

// The records in `bytes`; never fails.
EventFileContents ParseEventFile(std::string_view bytes);

// The records of `events` in order, as the file holds them.
std::string SerializeEventFile(const std::vector<const CEvent*>& events);

// Reads and parses the file at `path`. Fails with kEventFileCannotOpen
// (path, reason) when it cannot be opened or read.
Result<EventFileContents> ReadEventFile(const std::string& path);

// Writes bytes made by SerializeEventFile atomically (AtomicFile.h). Fails
// with kEventFileCannotSave (path, reason), leaving the old file as it was.
Status WriteEventFile(const std::string& path, std::string_view bytes);

// Copies a damaged file whole to `path` + ".damaged" before anything
// overwrites it, so the records after the damage can still be rescued.
Status KeepDamagedEventFile(const std::string& path);

// The warning for damaged contents: kEventFileDamaged with `path` and the
// number of events kept.
Status DamagedEventFileWarning(const std::string& path,
                               const EventFileContents& contents);

}  // namespace bw
