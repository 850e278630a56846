// StationApp: the application shell of the station. It owns, for the
// whole run, the transmit mixer, the receiver capture, the generators and
// players, the control-line ports and the repeater controller, wires them
// together from the settings, and runs the start-up and close steps in
// their order:
//
//   StationApp station(loop, log, settings, std::move(devices));
//   station.Initialise();       // CW, control lines, activity times
//   station.PostStartUpStep();  // runs from the loop (timer 6)
//   loop.Run();                 // ... until the station is asked to stop
//   station.Close();            // events, levels, patch, audio
//   settings.SaveIfChanged(StationSettings::kPath);  // the program's end
//
// The same station runs in the desktop program, headless, in the dry run
// and in tests; only the loop, the devices and the view differ.
//
// Threads: main thread only. It claims MM_WOM_DONE, MM_WIM_DATA and timer
// 6 on the loop; the controller claims its own messages.
// Lifetime: `loop`, `log` and `settings` are borrowed and outlive it.
#pragma once

#include <memory>
#include <string>

#include "audio/AudioCapture.h"
#include "audio/CwGenerator.h"
#include "audio/OutputMixer.h"
#include "audio/SoundFilePlayer.h"
#include "audio/ToneGenerator.h"
#include "controller/HalfDuplexSwitch.h"
#include "controller/PttLine.h"
#include "controller/RepeaterController.h"
#include "controller/SettingsOwner.h"
#include "controller/StationDevices.h"
#include "controller/StationEvents.h"
#include "link/ControlLinePort.h"
#include "link/PortMessageSink.h"
#include "platform/Registration.h"
#include "speech/ParlerinLibrary.h"
#include "speech/SpeechClient.h"

namespace bw {

class ActivityLog;
class MessageLoop;

class StationApp final : private HalfDuplexSwitch,
                         private PttLine,
                         private PortMessageSink {
 public:
  StationApp(MessageLoop& loop, ActivityLog& log, SettingsOwner& settings,
             StationDevices devices, StationHooks hooks = {});
  ~StationApp() override;  // Close
  StationApp(const StationApp&) = delete;
  StationApp& operator=(const StationApp&) = delete;

  // Start-up before the window: configures the CW generator ("CW module
  // configured") and the control-line ports (ConfigurePorts).
  void Initialise();
  // Posts the start-up step to the loop, which runs it once (timer 6).
  void PostStartUpStep();
  // The start-up step: shows the mode, opens the receiver capture and
  // (unless the device is half-duplex) the transmit mixer, each falling
  // back to the simulated radio when its sound device cannot be opened;
  // the control link; the telephone line; the controller's timers; then
  // "Application started". False when no transmit output could be opened
  // at all ("No transmit audio output could be opened; stopping").
  bool StartUpStep();
  // The close steps: the event file, the sound card's levels, the patch,
  // the CW generator, the players, the capture, the mixer; the ports are
  // closed (unkeyed) last. Harmless when already closed.
  void Close();

  // Whether the start-up step has run and found a transmitter.
  bool Started() const { return started_; }
  RepeaterController& Controller() { return controller_; }
  StationEvents& Events() { return events_; }
  OutputMixer& TransmitMixer() { return transmit_; }
  AudioCapture& Receiver() { return receiver_; }
  ControlLinePort& TransmitterPort() { return tx_port_; }
  ControlLinePort& ReceiverPort() { return rx_port_; }
  // Whether the transmitter is the simulated radio's.
  bool TransmitsOnSimulatedRadio() const {
    return devices_.transmitters.UsesSimulatedRadio();
  }

 private:
  // PttLine: the transmitter's port, and the simulated radio's PTT while
  // the transmitter is simulated.
  bool SetKeyed(bool on) override;
  bool ToggleHeartbeat() override { return tx_port_.ToggleHeartbeat(); }
  // HalfDuplexSwitch.
  void ToTransmit() override;
  void ToReceive() override;
  // PortMessageSink: the headless station logs what a desktop would show
  // in a message box.
  void ShowMessage(const Status& message) override;

  const StationSettings& Settings() const { return settings_.Settings(); }
  void ConfigureMixerLevels();
  bool OpenTransmitMixer();
  void OpenReceiver();

  MessageLoop& loop_;
  ActivityLog& log_;
  SettingsOwner& settings_;
  StationDevices devices_;
  StationHooks hooks_;
  bool half_duplex_ = false;
  bool started_ = false;
  bool closed_ = false;

  OutputMixer transmit_;
  AudioCapture receiver_;
  CwGenerator cw_;
  ToneGenerator tone_;
  SoundFilePlayer signals_;
  SoundFilePlayer announcements_;
  ControlLinePort tx_port_;
  ControlLinePort rx_port_;
  RepeaterController controller_;
  SpeechClient speech_;
  // The event file, the announcements and the touch-tone commands, plugged
  // into the controller; after it, so that it unplugs first.
  StationEvents events_;
  std::vector<Registration> claims_;  // last: given back first
};

}  // namespace bw
