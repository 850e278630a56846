// Hardware parameters shared by ALSA playback and capture: 16-bit (or
// 8-bit) interleaved PCM, about 20 ms periods.
#pragma once

#include "platform/Result.h"
#include "platform/wave/WaveFormat.h"

typedef struct _snd_pcm snd_pcm_t;

// Sets `pcm` up for `format`. Without `allow_mapping` the exact rate must
// be available; with it, ALSA's resampler is off and the nearest rate the
// hardware runs is taken. Returns the format in force.
Result<WaveFormat> ConfigurePcm(snd_pcm_t* pcm, const WaveFormat& format,
                                bool allow_mapping);
