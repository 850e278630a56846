#include "events/EventFile.h"

#include "events/EventArchive.h"
#include "platform/AtomicFile.h"

namespace bw {

std::string EventFilePath(std::string_view data_folder) {
  return std::string(data_folder) + "/Events.dat";
}

EventFileContents ParseEventFile(std::string_view bytes) {
  EventFileContents contents;
  ArchiveReader archive(bytes);
  // A record that reads successfully has consumed at least its non-empty first text, so the loop
  // moves forward and ends.
  while (!archive.AtEnd()) {
    // Taken before the read, so that the damage offset names the start of the bad record, not the
    // point of failure inside it.
    const size_t start = archive.Offset();
    auto event = std::make_unique<CEvent>();
    if (!event->Serialize(archive).IsOk()) {
      contents.damaged = true;
      contents.damage_offset = start;
      // Records carry no total length or separator, so the start of the next one cannot be found.
      break;
    }
    contents.events.push_back(std::move(event));
  }
  return contents;
}

std::string SerializeEventFile(const std::vector<const CEvent*>& events) {
  ArchiveWriter archive;
  for (const CEvent* event : events) event->Serialize(archive);
  return archive.Take();
}

Result<EventFileContents> ReadEventFile(const std::string& path) {
  Result<std::string> bytes =
      ReadWholeFile(path, kMaxEventFileBytes, "kEventFileCannotOpen");
  if (!bytes.IsOk()) return bytes.Error();
  return ParseEventFile(*bytes);
}

Status WriteEventFile(const std::string& path, std::string_view bytes) {
  return SaveFileAtomically(path, bytes, "kEventFileCannotSave");
}

Status KeepDamagedEventFile(const std::string& path) {
  Result<std::string> bytes =
      ReadWholeFile(path, kMaxEventFileBytes, "kEventFileCannotOpen");
  if (!bytes.IsOk()) return bytes.Error();
  return SaveFileAtomically(path + ".damaged", *bytes, "kEventFileCannotSave");
}

Status DamagedEventFileWarning(const std::string& path,
                               const EventFileContents& contents) {
  return Status::Failure("kEventFileDamaged", path,
                         std::to_string(contents.events.size()));
}

}  // namespace bw
