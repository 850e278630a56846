// The receiver's carrier as a control line reports it: which bit of the
// modem-status word is the carrier for `RXControlPin`, and what a
// WM_PORT_STATUS message says about it. An asserted line is a carrier;
// there is no inversion.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/MessageLoop.h"

namespace bw {

// 0x80 (CD) for pin 0, 0x10 (CTS) for 1, 0x20 (DSR) for 2, 0 otherwise.
uint32_t CarrierBit(int rx_control_pin);
// Carrier present or absent, or nullopt when the message comes from a port
// other than `rx_control` (it then changes nothing).
std::optional<bool> CarrierFromPortStatus(const Message& port_status,
                                          int rx_control, int rx_control_pin);

}  // namespace bw
