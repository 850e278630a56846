// HardwareMixerSetup: what the station's start-up and close do with the
// sound card itself: the recording and receiver line presets, the checks
// whether the sound device can serve the station, the owner's levels kept
// in "LineLevels.dat" of the data folder and put back at close, and the
// configuration of the card's mixer and of the transmit mixer's levels.
//
// Start-up calls, in this order (the step numbers of the station's
// start-up):
//   PresetLinePorts(defaults)          after SetDefaults, before loading
//   ProbeDefaultDevice(settings)       the system's default device
//   ... LoadSettings, the first-run set-up ...
//   CheckConfiguredDevice(settings)    RXAudioDevice: usable, half duplex
//   ConfigureAtStart(settings, mixer)  only when the device is usable
// and at close, before the audio stops: RestoreAtClose(settings).
// Problems are logged as errors (warnings for what the station does about
// them), so the log needs its view by then to show them.
//
// "LineLevels.dat" holds the owner's levels only while a run lasts. A file
// found at start-up is the one a run that did not close (a crash, a power
// cut) left behind: it still holds the owner's levels, so it is kept, not
// overwritten with the station's, and put back at the next close.
//
// Threads: main thread. Lifetime: `log` is borrowed and must outlive it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/SoundDeviceTester.h"
#include "controller/SoundCardReceiverLine.h"
#include "controller/StationSettings.h"
#include "platform/mixer/ConfigureLines.h"
#include "platform/mixer/HardwareMixer.h"
#include "platform/mixer/MixerBackend.h"

namespace bw {

class ActivityLog;
class OutputMixer;

struct SoundDeviceCheck {
  bool usable = false;       // supported both ways and not busy
  bool half_duplex = false;  // cannot record and play at once
};

class HardwareMixerSetup {
 public:
  // `outputs` and `inputs` are the device lists the settings' device
  // numbers count in; `data_folder` "" keeps no levels file.
  HardwareMixerSetup(std::unique_ptr<MixerBackend> backend,
                     std::unique_ptr<SoundDeviceTester> tester,
                     ActivityLog& log, std::vector<WaveDeviceInfo> outputs,
                     std::vector<WaveDeviceInfo> inputs,
                     std::string data_folder);
  // The machine's ALSA cards and devices.
  static std::unique_ptr<HardwareMixerSetup> ForAlsa(ActivityLog& log,
                                                     std::string data_folder);

  // RecAudioPort from the default device's microphone source, RXAudioPort
  // from its line input, where the card has them.
  void PresetLinePorts(StationSettings& defaults);
  // Logs kNoCompatibleSoundDevice when the default device cannot play or
  // record; sets Simplex when it is not full duplex. True for half duplex.
  bool ProbeDefaultDevice(StationSettings& settings);
  // Probes RXAudioDevice: kSoundDeviceNotCompatible or kSoundDeviceBusy as
  // errors, then kSoundDeviceUnusable as a warning, when it cannot serve;
  // Simplex = 1 when it is half duplex (kHalfDuplexSimplex).
  SoundDeviceCheck CheckConfiguredDevice(StationSettings& settings);
  // With RestoreLineLevels, saves the owner's levels (or keeps those of a
  // run that did not close); then ConfigureAudioMixer in normal mode.
  void ConfigureAtStart(const StationSettings& settings, OutputMixer& transmit);
  // The transmit mixer's channel gains and AGC, the card's lines
  // (ConfigureLines with SetLineLevels and MuteUnusedLines), then
  // "Audio mixer configured".
  void ConfigureAudioMixer(const StationSettings& settings,
                           OutputMixer& transmit, bool recording_mode);
  // With RestoreLineLevels, puts the saved levels back; then deletes the
  // file in any case.
  void RestoreAtClose(const StationSettings& settings);

  // For RepeaterController::SetReceiverLine; lives as long as this.
  SoundCardReceiverLine& ReceiverLine() { return receiver_line_; }
  HardwareMixer& Mixer() { return mixer_; }
  std::string LineLevelsPath() const;

 private:
  std::unique_ptr<MixerBackend> backend_;
  std::unique_ptr<SoundDeviceTester> tester_;
  ActivityLog& log_;
  std::vector<WaveDeviceInfo> outputs_, inputs_;
  std::string data_folder_;
  HardwareMixer mixer_;
  SoundCardReceiverLine receiver_line_{mixer_};
};

}  // namespace bw
