// The settings that the control lines and the control-link modem are set
// up from, as plain values (the settings record fills them in). Names are
// those of the stored settings.
#pragma once

#include "platform/serial/PortPaths.h"

namespace bw {

struct LinkSettings {
  int TXControl = 1;       // transmitter port, 0 = none
  int RXControl = 0;       // receiver port, 0 = VOX (carrier from audio)
  int TXControlPin = 3;    // keying pins: 1 RTS, 2 DTR, 3 both
  int RXControlPin = 0;    // carrier line: 0 CD, 1 CTS, 2 DSR
  int TXHeartbeatPin = 0;  // heartbeat pins, 0 = none
  int ModemPort = 0;       // control-link modem port, 0 = none
  int ModemRings = 1;      // rings in a burst that toggle the transmitter
  PortPathFn port_paths = DefaultPortPath;  // the "Ports" settings
};

}  // namespace bw
