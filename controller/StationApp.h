// StationApp: the application shell of the station. It owns the transmit
// mixer, the generators and the receiver capture, wires them from the
// settings record, routes the loop's messages to them, and starts and
// stops them in order.
//
// So far it is the station's two audio paths: it opens the mixer on the
// configured device (or on the simulated radio when there is no sound
// card), configures the CW generator and identifies the station once; and
// it captures the receiver, logging each touch-tone key it hears, until
// the repeater controller takes the blocks and keys over.
//
// Threads: main thread only; it is the loop's message handler.
// Lifetime: `loop`, `log` and `settings` are borrowed and outlive it.
#pragma once

#include <memory>
#include <string>

#include "audio/AudioBlockSink.h"
#include "audio/AudioCapture.h"
#include "audio/CwGenerator.h"
#include "audio/MeasureBlock.h"
#include "audio/OutputMixer.h"
#include "audio/ToneGenerator.h"
#include "controller/StationSettings.h"
#include "controller/WaveDeviceFactory.h"

namespace bw {

class ActivityLog;
class MessageLoop;
struct Message;

class StationApp final : public AudioBlockSink {
 public:
  StationApp(MessageLoop& loop, ActivityLog& log, StationSettings& settings,
             WaveOutFactory transmitters, WaveInFactory receivers);
  ~StationApp();
  StationApp(const StationApp&) = delete;
  StationApp& operator=(const StationApp&) = delete;

  // Opens the transmit mixer and the receiver capture (each falling back to
  // the simulated radio when its sound device cannot be opened), configures
  // the CW generator and sends " " + Callsign. False when no output could
  // be opened at all.
  bool Start();
  // Stops the generators, closes the capture and shuts the mixer down.
  void Stop();
  // The loop's handler: device completions, keys heard, mixer reports.
  void OnMessage(const Message& message);
  // Each 100 ms block of the receiver, on the main thread.
  void OnAudioBlock(int source, const std::byte* data, int length) override;

  // Sends `text` in CW on the CW channel.
  void SendCW(const std::string& text);
  // Applies the CW settings to the generator and logs it.
  void ConfigureCw();

  OutputMixer& TransmitMixer() { return transmit_; }
  AudioCapture& Receiver() { return receiver_; }
  // The statistics of the last receiver block.
  const BlockStats& LastReceiverBlock() const { return last_block_; }

 private:
  // Channel gains and AGC from the settings.
  void ConfigureMixerLevels();
  bool OpenTransmitMixer();
  void OpenReceiver();

  MessageLoop& loop_;
  ActivityLog& log_;
  StationSettings& settings_;
  WaveOutFactory transmitters_;
  WaveInFactory receivers_;
  OutputMixer transmit_;
  AudioCapture receiver_;
  BlockStats last_block_{};
  CwGenerator cw_;
  ToneGenerator tone_;
};

}  // namespace bw
