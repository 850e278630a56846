// Hardware parameters shared by ALSA playback and capture: 16-bit (or
// 8-bit) interleaved PCM, about 20 ms periods.
#pragma once

#include <memory>

#include "platform/Result.h"
#include "platform/wave/WaveFormat.h"

typedef struct _snd_pcm snd_pcm_t;

namespace bw {

// The owner of an open PCM, which closes it when it goes.
struct AlsaPcmClose {
  void operator()(snd_pcm_t* pcm) const;
};
using AlsaPcm = std::unique_ptr<snd_pcm_t, AlsaPcmClose>;

// snd_pcm_open, with ALSA's own error printing turned off for the process
// first: the station reports failures itself, through its log, and ALSA's
// lines ("cannot find card '0'") would only repeat them on the terminal.
int OpenAlsaPcm(snd_pcm_t** pcm, const char* name, int stream, int mode);
// The same into an owner (left empty on failure).
int OpenAlsaPcm(AlsaPcm& pcm, const char* name, int stream, int mode);
// Turns ALSA's error printing off for the process (once; any thread).
void SilenceAlsaErrors();

// Sets `pcm` up for `format`. Without `allow_mapping` the exact rate must
// be available; with it, ALSA's resampler is off and the nearest rate the
// hardware runs is taken. Returns the format in force.
Result<WaveFormat> ConfigurePcm(snd_pcm_t* pcm, const WaveFormat& format,
                                bool allow_mapping);

}  // namespace bw
