// TerminalView: how the headless station shows what it does on standard
// error: each log entry as a line ("3:05 PM 12/7/02  error  text"), and
// the lines of the status panel that tell what is to come (the mode, the
// next or running announcement) as "status" lines whenever they change.
// Meters, key-ups and channel flags change many times a second; the log
// and the web page's status tell those.
//
// Threads: main thread only.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "controller/StationView.h"
#include "platform/ActivityLog.h"

namespace bw {

class TerminalView final : public LogView, public StationView {
 public:
  explicit TerminalView(std::FILE* out = stderr) : out_(out) {}
  void AddEntry(const LogEntry& entry) override;

  void ShowMode(std::string_view text) override;
  void ShowEventLines(std::string_view line1, std::string_view line2) override;

 private:
  void Status(std::string_view text);

  std::FILE* out_;
  std::string mode_;
  std::string events_;
};

}  // namespace bw
