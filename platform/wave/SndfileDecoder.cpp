#include "platform/wave/SndfileDecoder.h"

#include <cmath>

namespace bw {

namespace {
// Frames read from libsndfile at a time: bounds the buffer whatever the
// channel count.
constexpr size_t kPieceFrames = 1024;

int16_t ToSample(double mixed) {
  const double v = std::trunc(mixed * 32768.0);
  if (std::isnan(v)) return 0;
  if (v >= 32767.0) return 32767;
  if (v <= -32768.0) return -32768;
  return static_cast<int16_t>(v);
}
}  // namespace

Result<std::unique_ptr<SoundFileDecoder>> SndfileDecoder::Open(
    ReadableFile file, const std::string& name) {
  SF_INFO info{};
  CHandle<SNDFILE, sf_close> sf(
      sf_open_fd(file.Fd(), SFM_READ, &info, SF_FALSE));
  if (!sf)
    return Status::Failure("kCannotReadSoundFile", name, sf_strerror(nullptr));
  if (info.channels < 1 || info.samplerate < kMinRate ||
      info.samplerate > kMaxRate) {
    return Status::Failure("kCannotReadSoundFile", name,
                           "unsupported rate or channels");
  }
  return std::unique_ptr<SoundFileDecoder>(
      new SndfileDecoder(std::move(file), std::move(sf), info));
}

size_t SndfileDecoder::Read(size_t frames, std::vector<int16_t>& out) {
  out.clear();
  const size_t channels = static_cast<size_t>(info_.channels);
  frames_.resize(kPieceFrames * channels);
  while (out.size() < frames) {
    const size_t want = std::min(kPieceFrames, frames - out.size());
    const sf_count_t got = sf_readf_double(sf_.get(), frames_.data(),
                                           static_cast<sf_count_t>(want));
    if (got <= 0) break;
    for (sf_count_t f = 0; f < got; ++f) {
      const double* frame = frames_.data() + static_cast<size_t>(f) * channels;
      double sum = 0;
      for (size_t c = 0; c < channels; ++c) sum += frame[c];
      out.push_back(ToSample(sum / static_cast<double>(channels)));
    }
    if (static_cast<size_t>(got) < want) break;
  }
  return out.size();
}

}  // namespace bw
