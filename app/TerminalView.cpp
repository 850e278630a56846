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

}  // namespace bw
