// RecordingLog: an activity log with a view attached that keeps every
// entry, for tests that check what was logged ("I: text", "W: ...", "E:").
#pragma once

#include <string>
#include <vector>

#include "platform/ActivityLog.h"

namespace bw {

class RecordingLog final : public LogView {
 public:
  explicit RecordingLog(const MessageLoop& clock) : log_(clock) {
    log_.SetView(this);
  }
  ~RecordingLog() override { log_.SetView(nullptr); }

  ActivityLog& Log() { return log_; }
  const std::vector<std::string>& Lines() const { return lines_; }

  void AddEntry(const LogEntry& entry) override {
    static constexpr const char* kMark[] = {"", "I: ", "W: ", "E: "};
    lines_.push_back(kMark[static_cast<int>(entry.severity)] + entry.message);
  }

 private:
  ActivityLog log_;
  std::vector<std::string> lines_;
};

}  // namespace bw
