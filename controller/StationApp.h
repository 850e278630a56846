// StationApp: the application shell of the station. It owns the transmit
// mixer and the generators, wires them from the settings record, routes
// the loop's messages to them, and starts and stops them in order.
//
// This is the transmit spine of the station: it opens the mixer on the
// configured device (or on the simulated radio when there is no sound
// card), configures the CW generator and identifies the station once.
//
// Threads: main thread only; it is the loop's message handler.
// Lifetime: `loop`, `log` and `settings` are borrowed and outlive it.
#pragma once

#include <memory>
#include <string>

#include "audio/CwGenerator.h"
#include "audio/OutputMixer.h"
#include "audio/ToneGenerator.h"
#include "controller/StationSettings.h"
#include "controller/WaveOutFactory.h"

class ActivityLog;
class MessageLoop;
struct Message;

class StationApp {
 public:
  StationApp(MessageLoop& loop, ActivityLog& log, StationSettings& settings,
             WaveOutFactory factory);
  ~StationApp();
  StationApp(const StationApp&) = delete;
  StationApp& operator=(const StationApp&) = delete;

  // Opens the transmit mixer (falling back to the simulated radio when the
  // sound device cannot be opened), configures the CW generator and sends
  // " " + Callsign. False when no output could be opened at all.
  bool Start();
  // Stops the generators and shuts the mixer down.
  void Stop();
  // The loop's handler: device completions and mixer reports.
  void OnMessage(const Message& message);

  // Sends `text` in CW on the CW channel.
  void SendCW(const std::string& text);
  // Applies the CW settings to the generator and logs it.
  void ConfigureCw();

  OutputMixer& TransmitMixer() { return transmit_; }
  const WaveOutFactory& Devices() const { return factory_; }

 private:
  // Channel gains and AGC from the settings.
  void ConfigureMixerLevels();
  bool OpenTransmitMixer();

  MessageLoop& loop_;
  ActivityLog& log_;
  StationSettings& settings_;
  WaveOutFactory factory_;
  OutputMixer transmit_;
  CwGenerator cw_;
  ToneGenerator tone_;
};
