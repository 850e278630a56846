// libFuzzer target: the event-file loader, the clipboard reader and the
// schedule arithmetic on whatever bytes a damaged "Events.dat" may hold.
// Checks, beyond "no crash, no undefined behaviour":
//   - the records kept write back to bytes that load as the same records;
//   - after a run, an event's next run is later than the run, or none, so
//     no field value can make the runner start an event over and over.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "events/CEvent.h"
#include "events/EventClipboard.h"
#include "events/EventFile.h"
#include "events/LocalCalendar.h"
#include "events/RunTimeText.h"

namespace bw {

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "EventFileFuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

}  // namespace bw

using namespace bw;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "America/New_York", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  EventFileContents contents = ParseEventFile(bytes);
  Check(contents.damaged || size == 0 || !contents.events.empty(),
        "bytes lost without damage");
  Check(contents.damage_offset <= size, "damage beyond the end");

  std::vector<const CEvent*> kept;
  for (const auto& event : contents.events) kept.push_back(event.get());
  const std::string written = SerializeEventFile(kept);
  const EventFileContents again = ParseEventFile(written);
  Check(!again.damaged && again.events.size() == kept.size(),
        "written file loads differently");
  std::vector<const CEvent*> reread;
  for (const auto& event : again.events) reread.push_back(event.get());
  Check(SerializeEventFile(reread) == written,
        "written file does not round-trip");

  (void)ReadEventClipboardRecord(bytes);

  // The schedule arithmetic of the first few records.
  for (size_t i = 0; i < contents.events.size() && i < 3; ++i) {
    CEvent& e = *contents.events[i];
    // LastRun 0 means "never ran", so the run must not fall into 1970's
    // first minute.
    const std::time_t now =
        TruncateSeconds(e.LastRun) != 0 ? e.LastRun : 1'700'000'000;
    (void)e.GetNextRunText(true, now, i % 2 == 0);
    (void)e.GetScheduleText(i % 2 != 0);
    (void)e.GetLastRunText(now, true);
    e.LastRun = static_cast<EventTime>(TruncateSeconds(now));
    const std::time_t next = e.ComputeNextRun(now);
    Check(next == 0 || (next > e.LastRun && next >= now),
          "next run not after the run");
  }
  return 0;
}
