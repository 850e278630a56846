#include "audio/AlsaSoundDeviceTester.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/wave/AlsaParams.h"

namespace bw {

namespace {

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

// Opens and sets up `pcm`; the ALSA error, or 0 with `out` holding it.
int OpenConfigured(const std::string& pcm, WaveDirection direction,
                   const WaveFormat& format, PcmHandle& out) {
  snd_pcm_t* raw = nullptr;
  const int stream = direction == WaveDirection::kInput
                         ? SND_PCM_STREAM_CAPTURE
                         : SND_PCM_STREAM_PLAYBACK;
  const int err = OpenAlsaPcm(&raw, pcm.c_str(), stream, SND_PCM_NONBLOCK);
  if (err < 0) return err;
  PcmHandle handle(raw);
  if (!ConfigurePcm(raw, format, /*allow_mapping=*/true).IsOk()) return -EINVAL;
  out = std::move(handle);
  return 0;
}

}  // namespace

DeviceOpen ClassifyAlsaOpenError(int error) {
  if (error == 0) return DeviceOpen::kOpened;
  if (error == -EBUSY || error == -EAGAIN) return DeviceOpen::kBusy;
  return DeviceOpen::kFailed;
}

DeviceOpen AlsaSoundDeviceTester::TryOpen(const std::string& pcm,
                                          WaveDirection direction,
                                          const WaveFormat& format) {
  PcmHandle handle;
  return ClassifyAlsaOpenError(OpenConfigured(pcm, direction, format, handle));
}

bool AlsaSoundDeviceTester::TryOpenBoth(const std::string& input_pcm,
                                        const std::string& output_pcm,
                                        const WaveFormat& format) {
  PcmHandle input, output;
  return OpenConfigured(input_pcm, WaveDirection::kInput, format, input) == 0 &&
         OpenConfigured(output_pcm, WaveDirection::kOutput, format, output) ==
             0;
}

int AlsaSoundDeviceTester::DriverVersion() {
  int major = 0, minor = 0;
  std::sscanf(snd_asoundlib_version(), "%d.%d", &major, &minor);
  return (major & 0xff) << 8 | (minor & 0xff);
}

}  // namespace bw
