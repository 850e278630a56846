// StationDevices: what the station runs on, decided by the program before
// the station is made: the sound devices (a sound card, falling back to
// the simulated radio, or only the simulated radio), the control lines
// (the serial ports, never the system console, or the simulated radio's),
// and the simulated radio itself when there is one.
//
// StationHooks: the steps of start-up and close that parts outside the
// controller fill in (each may be left empty): the event file, the sound
// card's levels, the control link, the telephone line.
#pragma once

#include <functional>

#include "controller/WaveDeviceFactory.h"
#include "platform/serial/ModemLines.h"

namespace bw {

class SimulatedRadio;

struct StationDevices {
  WaveOutFactory transmitters;
  WaveInFactory receivers;
  // Opens the control lines; empty: the serial ports (consoles refused).
  LineOpener lines;
  // Keyed with the PTT whenever the transmitter is the simulated radio's.
  // Borrowed; must outlive the station. Null when there is none.
  SimulatedRadio* radio = nullptr;
  // The sound device cannot record and play at once (the probe's verdict):
  // the transmit mixer plays only while the transmitter is keyed.
  bool half_duplex = false;
};

struct StationHooks {
  // After the start-up step: whether the station found a transmitter.
  std::function<void(bool started)> started;
  // Start-up step 4: the web server and the control-link modem.
  std::function<void()> configure_control_link;
  // Start-up step 5 (only when sound is usable): the telephone line.
  std::function<void()> open_telephone_line;
  // When the event list is first shown (after the start-up step): loads
  // the data folder's "Events.dat".
  std::function<void()> load_events;
  // Close step 1: saves "Events.dat".
  std::function<void()> save_events;
  // Close step 2: the sound card's levels as they were before the run.
  std::function<void()> restore_line_levels;
};

}  // namespace bw
