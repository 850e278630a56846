// The modem-status word and the output pins in the station's own bit
// values, whatever bits the kernel uses. These values travel in
// WM_PORT_STATUS, in the settings (keying and heartbeat pins) and in the
// carrier test of the controller, so they never change.
#pragma once

#include <cstdint>

namespace bw {

// Input lines in the modem-status word.
inline constexpr uint32_t kStatusCts = 0x10;   // clear to send
inline constexpr uint32_t kStatusDsr = 0x20;   // data set ready
inline constexpr uint32_t kStatusRing = 0x40;  // ring indicator
inline constexpr uint32_t kStatusCd = 0x80;    // carrier detect (RLSD)

// Output pins as a bit set (`TXControlPin`, `TXHeartbeatPin`).
inline constexpr int kPinRts = 1;
inline constexpr int kPinDtr = 2;

enum class OutputLine { kRts, kDtr };

// The status word for the kernel's TIOCM_* bits.
uint32_t StatusFromTiocm(int tiocm);
// The kernel's TIOCM_* bit of an output line.
int TiocmOfLine(OutputLine line);

}  // namespace bw
