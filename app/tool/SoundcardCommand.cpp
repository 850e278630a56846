// tarnhollow-tool soundcard [DEVICE]: the sound-card probe of a capture
// device number (default: the one RXAudioDevice names) and its output of
// the same name: what it supports, whether another program holds it, full
// duplex, then every sound card's mixer with its lines and controls.
#include <cstdio>
#include <string>

#include "app/tool/StoredSettings.h"
#include "app/tool/ToolArgs.h"
#include "app/tool/ToolCommand.h"
#include "audio/AlsaSoundDeviceTester.h"
#include "audio/SoundCardProbe.h"
#include "controller/StationSettings.h"
#include "platform/mixer/AlsaMixerBackend.h"
#include "platform/mixer/HardwareMixer.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {

constexpr char kUsage[] = "[DEVICE]";

// The report's "\r\n" as the terminal's line ends.
void PrintLines(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  std::fputs(out.c_str(), stdout);
  if (!out.empty() && out.back() != '\n') std::fputc('\n', stdout);
}

int RunSoundcard(int argc, char** argv) {
  ToolArgs args(argc, argv, {});
  if (!args.Error().empty())
    return ToolArgs::Fail("soundcard", args.Error(), kUsage);
  if (args.Positional().size() > 1)
    return ToolArgs::Fail("soundcard", "expected at most one device number",
                          kUsage);

  const std::vector<WaveDeviceInfo> inputs =
      ListWaveDevices(WaveDirection::kInput);
  const std::vector<WaveDeviceInfo> outputs =
      ListWaveDevices(WaveDirection::kOutput);
  const StationSettings settings = StoredSettings("soundcard");
  long device = settings.RXAudioDevice;
  if (!args.Positional().empty()) {
    const std::optional<long> n =
        args.Parse(args.Positional()[0], "DEVICE", 0, 9999);
    if (!n) return ToolArgs::Fail("soundcard", args.Error(), kUsage);
    device = *n;
  }
  if (device < 0 || device >= static_cast<long>(inputs.size())) {
    std::fprintf(
        stderr,
        "tarnhollow-tool soundcard: there is no capture device number %ld "
        "(tarnhollow-tool devices lists them)\n",
        device);
    return 1;
  }

  AlsaSoundDeviceTester tester;
  AlsaMixerBackend backend;
  HardwareMixer mixer(backend);
  SoundCardProbe probe(tester, &mixer, outputs, inputs, settings.SampleRate);
  probe.ProbeInput(static_cast<int>(device));
  std::printf("Device %ld: %s\n\n", device,
              inputs[static_cast<size_t>(device)].pcm.c_str());
  PrintLines(probe.Summary());
  std::printf("\n");
  PrintLines(probe.mixer_report);
  return 0;
}

const ToolCommand kCommand{
    "soundcard", kUsage,
    "whether a sound device can serve the station, and the cards' mixers",
    RunSoundcard};

}  // namespace

}  // namespace bw
