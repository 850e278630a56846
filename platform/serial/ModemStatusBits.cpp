#include "platform/serial/ModemStatusBits.h"

#include <sys/ioctl.h>

namespace bw {

uint32_t StatusFromTiocm(int tiocm) {
  uint32_t status = 0;
  if (tiocm & TIOCM_CTS) status |= kStatusCts;
  if (tiocm & TIOCM_DSR) status |= kStatusDsr;
  if (tiocm & TIOCM_RNG) status |= kStatusRing;
  if (tiocm & TIOCM_CAR) status |= kStatusCd;
  return status;
}

int TiocmOfLine(OutputLine line) {
  return line == OutputLine::kRts ? TIOCM_RTS : TIOCM_DTR;
}

}  // namespace bw
