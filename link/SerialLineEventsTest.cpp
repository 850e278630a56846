#include <gtest/gtest.h>

#include "link/SerialLineEvents.h"

namespace bw {

namespace {

// The braces fill the members by position, so the parameter order here has to follow the order in
// which LineErrorCounts declares them.
LineErrorCounts Counts(uint32_t frame, uint32_t overrun, uint32_t parity,
                       uint32_t buf) {
  return LineErrorCounts{frame, overrun, parity, buf};
}

struct EventCase {
  const char* what;
  LineSnapshot before, after;
  std::vector<LineEvent> events;
};

// An empty pair of braces in a snapshot means that part was not reported, whereas 0x00 is a
// reported status with no line on. For 0x00 to 0xB0 three bits change, 0x10, 0x20 and 0x80, and
// each of the three events carries the full word 0xB0. A change of 0x40 alone yields nothing.
const EventCase kEventCases[] = {
    {"nothing changed",
     {0x90, Counts(0, 0, 0, 0)},
     {0x90, Counts(0, 0, 0, 0)},
     {}},
    {"CD rises", {0x00, {}}, {0x80, {}}, {{kEventCd, 0x80}}},
    {"CTS falls", {0x90, {}}, {0x80, {}}, {{kEventCts, 0x80}}},
    {"DSR rises", {0x00, {}}, {0x20, {}}, {{kEventDsr, 0x20}}},
    {"three lines at once, in order",
     {0x00, {}},
     {0xB0, {}},
     {{kEventCts, 0xB0}, {kEventDsr, 0xB0}, {kEventCd, 0xB0}}},
    {"the ring indicator is no event", {0x00, {}}, {0x40, {}}, {}},
    {"no status before", {std::nullopt, {}}, {0x80, {}}, {}},
    {"framing and parity errors",
     {{}, Counts(1, 0, 0, 0)},
     {{}, Counts(3, 0, 1, 0)},
     {{kEventLineError, kErrorFrame | kErrorParity}}},
    {"both overruns",
     {{}, Counts(0, 0, 0, 0)},
     {{}, Counts(0, 2, 0, 9)},
     {{kEventLineError, kErrorOverrun | kErrorRxOver}}},
    {"a counter that wrapped still moved",
     {{}, Counts(0xFFFFFFFF, 0, 0, 0)},
     {{}, Counts(0, 0, 0, 0)},
     {{kEventLineError, kErrorFrame}}},
    {"line change and error together",
     {0x00, Counts(0, 0, 0, 0)},
     {0x10, Counts(0, 1, 0, 0)},
     {{kEventCts, 0x10}, {kEventLineError, kErrorOverrun}}},
};

TEST(SerialLineEventsTest, EventsFollowTheTable) {
  for (const EventCase& c : kEventCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.events, LineEventsBetween(c.before, c.after));
  }
}

}  // namespace

}  // namespace bw
