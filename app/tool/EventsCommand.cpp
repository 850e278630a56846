// tarnhollow-tool events FILE [--now EPOCH] [--24h]: the events of an
// event file as the station would load them, each with its schedule and
// run times seen from --now (default: the current time) in the local time
// zone (TZ). One line per event, tab-separated: Name (control characters
// escaped, see PrintableText.h), EventType, the
// schedule text, the next-run text, the last-run text and NextRun as a
// number.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "app/tool/PrintableText.h"
#include "app/tool/ToolCommand.h"
#include "events/EventList.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {

constexpr const char* kUsage =
    "usage: tarnhollow-tool events FILE [--now EPOCH] [--24h]\n";

std::optional<std::time_t> ParseEpoch(const char* text) {
  if (*text == '\0') return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return static_cast<std::time_t>(value);
}

int Usage(const char* problem, const char* detail = "") {
  std::fprintf(stderr, "tarnhollow-tool events: %s%s\n%s", problem, detail,
               kUsage);
  return 2;
}

std::string Message(const Status& status) {
  return FormatMessage(status.Key(), status.Insert(1), status.Insert(2));
}

int RunEvents(int argc, char** argv) {
  const char* file = nullptr;
  std::optional<std::time_t> now;
  bool twenty_four_hour = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "--24h")) {
      twenty_four_hour = true;
    } else if (!std::strcmp(arg, "--now") || !std::strncmp(arg, "--now=", 6)) {
      const char* value =
          arg[5] == '=' ? arg + 6 : (i + 1 < argc ? argv[++i] : nullptr);
      if (!value) return Usage("--now needs a time in seconds since 1970");
      now = ParseEpoch(value);
      if (!now) {
        return Usage("--now needs a time in seconds since 1970, not ", value);
      }
    } else if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return Usage("unknown option ", arg);
    } else if (file) {
      return Usage("more than one FILE: ", arg);
    } else {
      file = arg;
    }
  }
  if (!file) return Usage("no event FILE given");

  const std::time_t clock = now ? *now : std::time(nullptr);
  EventList list(
      EventListOptions{{}, twenty_four_hour, [clock] { return clock; }});
  const Status loaded = list.LoadEvents(file);
  if (!loaded.IsOk() && loaded.Key() == "kEventFileCannotOpen") {
    std::fprintf(stderr, "tarnhollow-tool events: %s\n",
                 Message(loaded).c_str());
    return 1;
  }

  for (int row = 1; row < list.RowCount(); ++row) {
    const CEvent& e = *list.EventAt(row);
    std::string line = PrintableText(e.Name);
    line += '\t' + std::to_string(e.EventType);
    line += '\t' + list.Text(row, EventList::kScheduleColumn);
    line += '\t' + list.Text(row, EventList::kNextRunColumn);
    line += '\t' + list.Text(row, EventList::kLastRunColumn);
    line += '\t' + std::to_string(static_cast<long long>(e.NextRun));
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr,
                 "tarnhollow-tool events: cannot write the output (%s)\n",
                 std::strerror(errno));
    return 1;
  }
  if (!loaded.IsOk() && loaded.Key() != "kEventFileDamaged") {
    std::fprintf(stderr, "tarnhollow-tool events: warning: %s\n",
                 Message(loaded).c_str());
  } else if (!loaded.IsOk()) {
    // The station keeps a damaged file of its own as FILE.damaged; the tool
    // only reads, so it says no more than what it printed.
    std::fprintf(stderr,
                 "tarnhollow-tool events: warning: the event file \"%s\" is "
                 "damaged: %s event(s) before the damage were printed and the "
                 "rest of the file was ignored\n",
                 loaded.Insert(1).c_str(), loaded.Insert(2).c_str());
  }
  return 0;
}

const ToolCommand kEvents{
    "events", "FILE [--now EPOCH] [--24h]",
    "the events of an event file with their schedules and run times",
    RunEvents};

}  // namespace

}  // namespace bw
