#include "events/EventClipboard.h"

#include "events/EventArchive.h"

namespace bw {

EventClipboardData MakeEventClipboardData(const CEvent& event) {
  ArchiveWriter archive;
  event.Serialize(archive);
  EventClipboardData data;
  data.record = archive.Take();
  data.plain_text = event.Name;
  data.plain_text.push_back('\0');
  return data;
}

Result<std::unique_ptr<CEvent>> ReadEventClipboardRecord(
    std::string_view block) {
  ArchiveReader archive(block);
  auto event = std::make_unique<CEvent>();
  // An empty first text is reported under the same key as a truncated record.
  if (!event->Serialize(archive).IsOk()) {
    return Status::Failure("kEventClipboardIncomplete");
  }
  return event;
}

}  // namespace bw
