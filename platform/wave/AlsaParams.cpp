#include "platform/wave/AlsaParams.h"

#include <alsa/asoundlib.h>

#include <mutex>

namespace bw {

namespace {
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void SilenceAlsaErrors() {
  static std::once_flag quiet;
  std::call_once(quiet, [] { snd_lib_error_set_handler(&IgnoreAlsaError); });
}

int OpenAlsaPcm(snd_pcm_t** pcm, const char* name, int stream, int mode) {
  SilenceAlsaErrors();
  return snd_pcm_open(pcm, name, static_cast<snd_pcm_stream_t>(stream), mode);
}

void AlsaPcmClose::operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }

int OpenAlsaPcm(AlsaPcm& pcm, const char* name, int stream, int mode) {
  snd_pcm_t* opened = nullptr;
  const int err = OpenAlsaPcm(&opened, name, stream, mode);
  pcm.reset(err < 0 ? nullptr : opened);
  return err;
}

Result<WaveFormat> ConfigurePcm(snd_pcm_t* pcm, const WaveFormat& format,
                                bool allow_mapping) {
  if (!format.IsPcm() ||
      (format.bits_per_sample != 16 && format.bits_per_sample != 8)) {
    return Status::Failure("kWaveFormatNotSupported");
  }
  snd_pcm_hw_params_t* hw;
  snd_pcm_hw_params_alloca(&hw);
  auto fail = [](int err) {
    return Result<WaveFormat>(
        Status::Failure("kAlsaError", "hw params", snd_strerror(err)));
  };
  int err = snd_pcm_hw_params_any(pcm, hw);
  if (err < 0) return fail(err);
  if ((err = snd_pcm_hw_params_set_access(pcm, hw,
                                          SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
    return fail(err);
  const snd_pcm_format_t sample =
      format.bits_per_sample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
  if ((err = snd_pcm_hw_params_set_format(pcm, hw, sample)) < 0)
    return fail(err);
  if ((err = snd_pcm_hw_params_set_channels(pcm, hw, format.channels)) < 0)
    return fail(err);
  snd_pcm_hw_params_set_rate_resample(pcm, hw, 0);
  unsigned rate = format.samples_per_sec;
  if (allow_mapping) {
    err = snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr);
  } else {
    err = snd_pcm_hw_params_set_rate(pcm, hw, rate, 0);
  }
  if (err < 0) return Status::Failure("kWaveFormatNotSupported");
  // A sound server behind an ALSA plug-in (the "pulse" and "pipewire"
  // devices) wakes its own threads once per period: there 50 ms periods in
  // a 200 ms ring, as the station hands over 100 ms blocks anyway. A card
  // keeps 20 ms periods in 80 ms.
  const bool server = snd_pcm_type(pcm) == SND_PCM_TYPE_IOPLUG;
  unsigned period_us = server ? 50000 : 20000;
  unsigned buffer_us = server ? 200000 : 80000;
  snd_pcm_hw_params_set_period_time_near(pcm, hw, &period_us, nullptr);
  snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &buffer_us, nullptr);
  if ((err = snd_pcm_hw_params(pcm, hw)) < 0) return fail(err);
  WaveFormat actual =
      WaveFormat::Pcm(rate, format.bits_per_sample, format.channels);
  return actual;
}

}  // namespace bw
