#include "platform/testing/LogRecorder.h"

namespace bw {

LogRecorder::LogRecorder(ActivityLog& log) : attached_(&log) {
  log.SetView(this);
}

LogRecorder::~LogRecorder() {
  if (attached_) attached_->SetView(nullptr);
}

std::vector<std::string> LogRecorder::Messages() const {
  std::vector<std::string> out;
  for (const LogEntry& e : entries_) out.push_back(e.message);
  return out;
}

std::vector<std::string> LogRecorder::Lines() const {
  std::vector<std::string> out;
  for (const LogEntry& e : entries_) {
    const char* mark = e.severity == Severity::kError     ? "E: "
                       : e.severity == Severity::kWarning ? "W: "
                                                          : "I: ";
    out.push_back(mark + e.message);
  }
  return out;
}

int LogRecorder::Count(Severity severity) const {
  int n = 0;
  for (const LogEntry& e : entries_) n += e.severity == severity;
  return n;
}

int LogRecorder::Count(Severity severity, std::string_view text) const {
  int n = 0;
  for (const LogEntry& e : entries_) {
    n += e.severity == severity && e.message.find(text) != std::string::npos;
  }
  return n;
}

bool LogRecorder::Has(std::string_view text) const {
  for (const LogEntry& e : entries_) {
    if (e.message.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace bw
