#include <gtest/gtest.h>

#include "link/CarrierLine.h"
#include "platform/MessageIds.h"

namespace bw {

namespace {

struct CarrierCase {
  const char* what;
  uintptr_t port;   // wparam
  intptr_t status;  // lparam
  int rx_control;
  int rx_control_pin;
  std::optional<bool> carrier;
};

// 0x90 is CTS and CD together: pin 1 finds its 0x10, while pin 2 looks for 0x20 and finds nothing.
// Even 0xF0 gives no carrier on pin 3, whose mask is 0.
const CarrierCase kCarrierCases[] = {
    {"CD on, pin CD", 2, 0x80, 2, 0, true},
    {"CD off, pin CD", 2, 0x30, 2, 0, false},
    {"CTS and CD on, pin CTS", 2, 0x90, 2, 1, true},
    {"CTS and CD on, pin DSR", 2, 0x90, 2, 2, false},
    {"DSR on, pin DSR", 2, 0x20, 2, 2, true},
    {"an unknown pin hears no carrier", 2, 0xF0, 2, 3, false},
    {"the ring indicator is no carrier", 2, 0x40, 2, 0, false},
    {"another port changes nothing", 1, 0x80, 2, 0, std::nullopt},
    {"with VOX no port counts", 0, 0x80, 0, 0, std::nullopt},
};

TEST(CarrierLineTest, CarrierFollowsTheTable) {
  for (const CarrierCase& c : kCarrierCases) {
    SCOPED_TRACE(c.what);
    const Message m{WM_PORT_STATUS, c.port, c.status};
    EXPECT_EQ(c.carrier,
              CarrierFromPortStatus(m, c.rx_control, c.rx_control_pin));
  }
}

}  // namespace

}  // namespace bw
