#include "app/TerminalView.h"

namespace bw {

namespace {
const char* SeverityName(Severity s) {
  switch (s) {
    case Severity::kInformation:
      return "info   ";
    case Severity::kWarning:
      return "warning";
    case Severity::kError:
      return "error  ";
  }
  return "";
}
}  // namespace

void TerminalView::AddEntry(const LogEntry& entry) {
  std::fprintf(out_, "%s  %s  %s\n", entry.time_text.c_str(),
               SeverityName(entry.severity), entry.message.c_str());
  std::fflush(out_);
}

void TerminalView::ShowMode(std::string_view text) {
  if (text == mode_) return;
  mode_ = text;
  Status("mode: " + mode_);
}

void TerminalView::ShowEventLines(std::string_view line1,
                                  std::string_view line2) {
  std::string lines(line1);
  if (!line2.empty()) lines += (lines.empty() ? "" : " ") + std::string(line2);
  if (lines == events_) return;
  events_ = lines;
  if (!events_.empty()) Status(events_);
}

void TerminalView::Status(std::string_view text) {
  std::fprintf(out_, "status   %.*s\n", static_cast<int>(text.size()),
               text.data());
  std::fflush(out_);
}

}  // namespace bw
