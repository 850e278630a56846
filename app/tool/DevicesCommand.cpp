// tarnhollow-tool devices: the sound devices and their numbers, as the
// settings TXAudioDevice and RXAudioDevice store them.
#include <cstdio>

#include "app/tool/ToolCommand.h"
#include "platform/wave/WaveDeviceList.h"

namespace bw {

namespace {

void Print(const char* heading, WaveDirection direction) {
  std::printf("%s:\n", heading);
  const auto devices = ListWaveDevices(direction);
  if (devices.empty())
    std::printf("  (none: the station uses its simulated radio)\n");
  for (size_t i = 0; i < devices.size(); ++i) {
    std::printf("  %zu\t%s\t%s\n", i, devices[i].pcm.c_str(),
                devices[i].description.c_str());
  }
}

// argv[0] is counted in argc, so 1 means that nothing followed it.
int RunDevices(int argc, char**) {
  if (argc != 1) {
    std::fprintf(stderr, "tarnhollow-tool devices: takes no arguments\n");
    return 2;
  }
  Print("Playback devices (TXAudioDevice)", WaveDirection::kOutput);
  Print("Capture devices (RXAudioDevice)", WaveDirection::kInput);
  return 0;
}

const ToolCommand kCommand{
    "devices", "", "list the sound devices with their numbers", RunDevices};

}  // namespace

}  // namespace bw
