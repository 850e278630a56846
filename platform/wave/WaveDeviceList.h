// The sound devices the station can use, as numbered lists: the number is
// what the settings store (TXAudioDevice, RXAudioDevice). Devices are
// ALSA's PCM devices (cards, "default", "pulse", ...) in ALSA's order.
#pragma once

#include <string>
#include <vector>

namespace bw {

struct WaveDeviceInfo {
  std::string pcm;  // ALSA name to open, e.g. "default", "hw:CARD=PCH,DEV=0"
  std::string description;  // what the user sees
};

enum class WaveDirection { kOutput, kInput };

std::vector<WaveDeviceInfo> ListWaveDevices(WaveDirection direction);

}  // namespace bw
