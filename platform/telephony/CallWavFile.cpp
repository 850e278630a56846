#include "platform/telephony/CallWavFile.h"

#include <sndfile.h>

#include "platform/telephony/CallAudio.h"

namespace bw {

Result<std::vector<int16_t>> ReadCallWav(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    return Status::Failure("kCannotReadSoundFile", path, sf_strerror(nullptr));
  }
  if (info.channels != 1 || info.samplerate != CallAudio::kRate) {
    sf_close(file);
    return Status::Failure("kCallSoundWrongFormat", path);
  }
  std::vector<int16_t> samples(static_cast<size_t>(info.frames));
  const sf_count_t got = sf_read_short(file, samples.data(), info.frames);
  sf_close(file);
  samples.resize(static_cast<size_t>(got > 0 ? got : 0));
  return samples;
}

Status WriteCallWav(const std::string& path, std::span<const int16_t> samples) {
  SF_INFO info{};
  info.channels = 1;
  info.samplerate = CallAudio::kRate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) {
    return Status::Failure("kCannotWriteSoundFile", path, sf_strerror(nullptr));
  }
  const sf_count_t n = static_cast<sf_count_t>(samples.size());
  const sf_count_t wrote = sf_write_short(file, samples.data(), n);
  const int closed = sf_close(file);
  if (wrote != n || closed != 0) {
    return Status::Failure("kCannotWriteSoundFile", path, "short write");
  }
  return Status::Ok();
}

}  // namespace bw
