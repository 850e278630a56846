#include "platform/wave/AlsaFormatQuery.h"

#include <alsa/asoundlib.h>

#include "platform/wave/AlsaParams.h"

namespace bw {

bool AlsaAcceptsFormat(const std::string& pcm, WaveDirection direction,
                       const WaveFormat& format, bool allow_mapping) {
  AlsaPcm handle;
  const snd_pcm_stream_t stream = direction == WaveDirection::kInput
                                      ? SND_PCM_STREAM_CAPTURE
                                      : SND_PCM_STREAM_PLAYBACK;
  if (OpenAlsaPcm(handle, pcm.c_str(), stream, SND_PCM_NONBLOCK) < 0)
    return false;
  return ConfigurePcm(handle.get(), format, allow_mapping).IsOk();
}

}  // namespace bw
