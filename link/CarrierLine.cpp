#include "link/CarrierLine.h"

#include "platform/serial/ModemStatusBits.h"

namespace bw {

uint32_t CarrierBit(int rx_control_pin) {
  switch (rx_control_pin) {
    case 0:
      return kStatusCd;
    case 1:
      return kStatusCts;
    case 2:
      return kStatusDsr;
    default:
      return 0;
  }
}

std::optional<bool> CarrierFromPortStatus(const Message& port_status,
                                          int rx_control, int rx_control_pin) {
  // Port 0 needs its own check, or a message with wparam 0 would match it.
  if (rx_control < 1 ||
      port_status.wparam != static_cast<uintptr_t>(rx_control)) {
    return std::nullopt;
  }
  return (static_cast<uint32_t>(port_status.lparam) &
          CarrierBit(rx_control_pin)) != 0;
}

}  // namespace bw
