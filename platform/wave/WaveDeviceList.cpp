#include "platform/wave/WaveDeviceList.h"

#include <alsa/asoundlib.h>

#include <cstdlib>

#include "platform/wave/AlsaParams.h"

namespace bw {

namespace {
// ALSA allocates the hint text and leaves freeing it to the caller; an absent hint becomes an
// empty string.
std::string TakeHint(void* hint, const char* id) {
  char* value = snd_device_name_get_hint(hint, id);
  if (!value) return {};
  std::string text(value);
  std::free(value);
  return text;
}
}  // namespace

// ALSA also lists its plugins (rate converters, up-mixers, ...), which are
// no devices to a station owner: only these names are offered.
bool IsStationDevice(const std::string& name) {
  return name == "pulse" || name == "pipewire" ||
         name.rfind("sysdefault:", 0) == 0 || name.rfind("plughw:", 0) == 0;
}

std::vector<WaveDeviceInfo> ListWaveDevices(WaveDirection direction) {
  std::vector<WaveDeviceInfo> devices = {
      {"default", "System default sound device"}};
  void** hints = nullptr;
  SilenceAlsaErrors();
  if (snd_device_name_hint(-1, "pcm", &hints) < 0) return devices;
  const char* unwanted =
      direction == WaveDirection::kOutput ? "Input" : "Output";
  for (void** h = hints; *h; ++h) {
    const std::string name = TakeHint(*h, "NAME");
    const std::string io = TakeHint(*h, "IOID");
    if (!IsStationDevice(name) || io == unwanted) continue;
    std::string description = TakeHint(*h, "DESC");
    for (char& c : description) {
      if (c == '\n') c = ' ';
    }
    devices.push_back({name, description.empty() ? name : description});
  }
  snd_device_name_free_hint(hints);
  return devices;
}

}  // namespace bw
