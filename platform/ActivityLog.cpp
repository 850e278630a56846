#include "platform/ActivityLog.h"

#include <algorithm>

#include "platform/MessageLoop.h"
#include "platform/TimeFormat.h"
#include "resources/MessageTable.h"

namespace bw {

ActivityLog::ActivityLog(const MessageLoop& loop) : loop_(loop) {}

void ActivityLog::LogInfo(std::string_view key, std::string_view insert1,
                          std::string_view insert2) {
  AddEntry(Severity::kInformation, FormatMessage(key, insert1, insert2));
}

void ActivityLog::LogWarning(std::string_view key, std::string_view insert1,
                             std::string_view insert2) {
  AddEntry(Severity::kWarning, FormatMessage(key, insert1, insert2));
}

void ActivityLog::LogError(std::string_view key, std::string_view insert1,
                           std::string_view insert2) {
  AddEntry(Severity::kError, FormatMessage(key, insert1, insert2));
}

void ActivityLog::Log(Severity severity, const Status& status) {
  AddEntry(severity,
           FormatMessage(status.Key(), status.Insert(1), status.Insert(2)));
}

void ActivityLog::AddEntry(Severity severity, std::string text) {
  if (!view_) return;  // no window to show it yet: the entry is lost
  LogEntry entry;
  // Taken after the view check, so dropped entries leave no gap in the ids.
  entry.id = next_id_++;
  entry.severity = severity;
  entry.time = loop_.Now();
  entry.time_text = FormatLocalTime(kTimeFormat, entry.time);
  entry.message = std::move(text);
  entries_.push_back(std::move(entry));
  // The reference points into the vector and may dangle after a later append, so a view that keeps
  // the entry must copy it.
  view_->AddEntry(entries_.back());
}

std::vector<LogEntry> ActivityLog::EntriesSince(uint64_t id) const {
  auto first =
      std::upper_bound(entries_.begin(), entries_.end(), id,
                       [](uint64_t v, const LogEntry& e) { return v < e.id; });
  return std::vector<LogEntry>(first, entries_.end());
}

}  // namespace bw
