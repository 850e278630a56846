#include "controller/HardwareMixerSetup.h"

#include <unistd.h>

#include "audio/AlsaSoundDeviceTester.h"
#include "audio/AudioChannels.h"
#include "audio/OutputMixer.h"
#include "audio/SoundCardProbe.h"
#include "platform/ActivityLog.h"
#include "platform/mixer/AlsaMixerBackend.h"
#include "platform/mixer/LineLevels.h"

namespace bw {

namespace {

double LevelGain(int32_t level) { return level * -0.01; }

LineSettings LinesOf(const StationSettings& s) {
  LineSettings lines;
  lines.RecAudioDevice = s.RecAudioDevice;
  lines.RecAudioPort = s.RecAudioPort;
  lines.RXAudioDevice = s.RXAudioDevice;
  lines.RXAudioPort = s.RXAudioPort;
  lines.TXAudioDevice = s.TXAudioDevice;
  lines.TXAudioPort = s.TXAudioPort;
  lines.LevelMaster = s.LevelMaster;
  lines.LevelRec = s.LevelRec;
  lines.LevelRX = s.LevelRX;
  return lines;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

HardwareMixerSetup::HardwareMixerSetup(
    std::unique_ptr<MixerBackend> backend,
    std::unique_ptr<SoundDeviceTester> tester, ActivityLog& log,
    std::vector<WaveDeviceInfo> outputs, std::vector<WaveDeviceInfo> inputs,
    std::string data_folder)
    : backend_(std::move(backend)),
      tester_(std::move(tester)),
      log_(log),
      outputs_(std::move(outputs)),
      inputs_(std::move(inputs)),
      data_folder_(std::move(data_folder)),
      mixer_(*backend_) {}

std::unique_ptr<HardwareMixerSetup> HardwareMixerSetup::ForAlsa(
    ActivityLog& log, std::string data_folder) {
  return std::make_unique<HardwareMixerSetup>(
      std::make_unique<AlsaMixerBackend>(),
      std::make_unique<AlsaSoundDeviceTester>(), log,
      ListWaveDevices(WaveDirection::kOutput),
      ListWaveDevices(WaveDirection::kInput), std::move(data_folder));
}

std::string HardwareMixerSetup::LineLevelsPath() const {
  return data_folder_.empty() ? std::string()
                              : data_folder_ + "/LineLevels.dat";
}

void HardwareMixerSetup::PresetLinePorts(StationSettings& defaults) {
  const int card = mixer_.MixerIdForInput(0, inputs_);
  const MixerSourceRef mic = mixer_.FindLineInput(card, true);
  if (mic.index >= 0) defaults.RecAudioPort = mic.index;
  const MixerSourceRef line = mixer_.FindLineInput(card, false);
  if (line.index >= 0) defaults.RXAudioPort = line.index;
}

bool HardwareMixerSetup::ProbeDefaultDevice(StationSettings& settings) {
  SoundCardProbe probe(*tester_, nullptr, outputs_, inputs_,
                       settings.SampleRate);
  probe.Probe(-1);
  const bool supported = probe.input_supported && probe.output_supported;
  if (!supported) log_.LogError("kNoCompatibleSoundDevice");
  // Only a device the station can use can be half duplex: without one the
  // station runs on the simulated radio, which records and plays at once.
  const bool half_duplex = supported && !probe.full_duplex;
  if (half_duplex) settings.Simplex = 1;
  return half_duplex;
}

SoundDeviceCheck HardwareMixerSetup::CheckConfiguredDevice(
    StationSettings& settings) {
  SoundCardProbe probe(*tester_, nullptr, outputs_, inputs_,
                       settings.SampleRate);
  probe.ProbeInput(settings.RXAudioDevice);
  SoundDeviceCheck check;
  check.usable = true;
  if (!probe.input_supported || !probe.output_supported) {
    log_.LogError("kSoundDeviceNotCompatible");
    check.usable = false;
  }
  if (probe.input_busy || probe.output_busy) {
    log_.LogError("kSoundDeviceBusy");
    check.usable = false;
  }
  // A device the station does not use cannot make it simplex: it runs on
  // the simulated radio, which records and plays at once.
  check.half_duplex = check.usable && !probe.full_duplex;
  if (check.half_duplex) {
    settings.Simplex = 1;
    log_.LogWarning("kHalfDuplexSimplex", probe.input_name);
  }
  if (!check.usable) log_.LogWarning("kSoundDeviceUnusable", probe.input_name);
  return check;
}

void HardwareMixerSetup::ConfigureAtStart(const StationSettings& settings,
                                          OutputMixer& transmit) {
  const std::string path = LineLevelsPath();
  if (settings.RestoreLineLevels != 0 && !path.empty()) {
    if (Exists(path)) {
      log_.LogWarning("kLineLevelsKept", path);
    } else {
      const Status saved = SaveLevels(*backend_, path);
      if (!saved.IsOk()) log_.Log(Severity::kWarning, saved);
    }
  }
  ConfigureAudioMixer(settings, transmit, false);
}

void HardwareMixerSetup::ConfigureAudioMixer(const StationSettings& settings,
                                             OutputMixer& transmit,
                                             bool recording_mode) {
  transmit.SetChannelGain(kRxChannel, 1.0);
  transmit.SetChannelGain(kCwChannel, LevelGain(settings.Level1));
  transmit.SetChannelGain(kAnncChannel, LevelGain(settings.Level2));
  transmit.SetChannelGain(kToneChannel, LevelGain(settings.Level3));
  transmit.SetChannelGain(kPatchChannel, LevelGain(settings.APOutLevel));
  transmit.SetAgc(settings.AGC != 0);
  MixerFlags flags;
  flags.set_levels = settings.SetLineLevels != 0;
  flags.recording_mode = recording_mode;
  flags.mute_others = settings.MuteUnusedLines != 0;
  const std::optional<ReceiverMonitorLine> monitor =
      ConfigureLines(mixer_, LinesOf(settings), flags, inputs_, outputs_);
  if (monitor) receiver_line_.SetMonitorLine(*monitor);
  log_.LogInfo("kAudioMixerConfigured");
}

void HardwareMixerSetup::RestoreAtClose(const StationSettings& settings) {
  const std::string path = LineLevelsPath();
  if (path.empty()) return;
  if (settings.RestoreLineLevels != 0 && Exists(path)) {
    const Status restored = RestoreLevels(*backend_, path);
    if (!restored.IsOk()) log_.Log(Severity::kWarning, restored);
  }
  unlink(
      path.c_str());  // also without RestoreLineLevels; a missing file is fine
}

}  // namespace bw
