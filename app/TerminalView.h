// TerminalView: how the headless station shows what it does: each log
// entry as a line on standard error ("3:05 PM 12/7/02  error  text").
#pragma once

#include <cstdio>

#include "platform/ActivityLog.h"

namespace bw {

class TerminalView final : public LogView {
 public:
  explicit TerminalView(std::FILE* out = stderr) : out_(out) {}
  void AddEntry(const LogEntry& entry) override;

 private:
  std::FILE* out_;
};

}  // namespace bw
