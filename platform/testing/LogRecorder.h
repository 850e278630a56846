// LogRecorder: a log view for tests that keeps every entry the activity
// log shows, and answers what was logged: by severity, by text, or as
// lines marked "I: ", "W: " and "E: ".
//
// Made with a log, it attaches itself and detaches again when destroyed;
// made without, attach it with ActivityLog::SetView. Texts are matched as
// parts of the message ("port" matches "COM1 port in use").
// Threads: the log's (main) thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ActivityLog.h"

namespace bw {

class LogRecorder final : public LogView {
 public:
  LogRecorder() = default;
  // `log` must outlive the recorder.
  explicit LogRecorder(ActivityLog& log);
  ~LogRecorder() override;
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  void AddEntry(const LogEntry& entry) override { entries_.push_back(entry); }

  const std::vector<LogEntry>& Entries() const { return entries_; }
  // The messages alone, oldest first.
  std::vector<std::string> Messages() const;
  // "I: text", "W: text" or "E: text" for each entry, oldest first.
  std::vector<std::string> Lines() const;
  int Count(Severity severity) const;
  int Count(Severity severity, std::string_view text) const;
  bool Has(Severity severity, std::string_view text) const {
    return Count(severity, text) > 0;
  }
  // At any severity.
  bool Has(std::string_view text) const;
  void Clear() { entries_.clear(); }

 private:
  ActivityLog* attached_ = nullptr;
  std::vector<LogEntry> entries_;
};

}  // namespace bw
