#include "audio/ClipRecording.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// libsndfile's virtual I/O over a block of memory.
struct MemoryFile {
  std::span<const std::byte> bytes;
  sf_count_t at = 0;
};

sf_count_t Length(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  const sf_count_t size = static_cast<sf_count_t>(m->bytes.size());
  sf_count_t to = whence == SEEK_SET   ? offset
                  : whence == SEEK_CUR ? m->at + offset
                                       : size + offset;
  m->at = std::clamp<sf_count_t>(to, 0, size);
  return m->at;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  const sf_count_t n =
      std::min(count, static_cast<sf_count_t>(m->bytes.size()) - m->at);
  if (n <= 0) return 0;
  std::memcpy(out, m->bytes.data() + m->at, static_cast<size_t>(n));
  m->at += n;
  return n;
}

sf_count_t Write(const void*, sf_count_t, void*) { return 0; }

sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->at; }

}  // namespace

Result<std::shared_ptr<const ClipRecording>> ClipRecording::Make(
    std::span<const std::byte> wave, std::string_view labels,
    const std::string& name) {
  auto made = std::make_shared<ClipRecording>();
  made->clips = ParseClipLabels(labels);
  if (made->clips.empty()) return Status::Failure("kNoClipLabels", name);

  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  MemoryFile memory{wave};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &memory);
  if (!sf)
    return Status::Failure("kCannotReadSoundFile", name, sf_strerror(nullptr));
  if (info.channels < 1 || info.samplerate < 1000 || info.samplerate > 768000) {
    sf_close(sf);
    return Status::Failure("kCannotReadSoundFile", name,
                           "unsupported rate or channels");
  }
  made->rate = info.samplerate;
  const size_t channels = static_cast<size_t>(info.channels);
  std::vector<double> frames(1024 * channels);
  for (;;) {
    const sf_count_t got = sf_readf_double(sf, frames.data(), 1024);
    if (got <= 0) break;
    for (sf_count_t f = 0; f < got; ++f) {
      double sum = 0;
      for (size_t c = 0; c < channels; ++c)
        sum += frames[static_cast<size_t>(f) * channels + c];
      const double v =
          std::trunc(sum / static_cast<double>(channels) * 32768.0);
      made->samples.push_back(static_cast<int16_t>(
          std::isnan(v) ? 0 : std::clamp(v, -32768.0, 32767.0)));
    }
  }
  sf_close(sf);
  return std::shared_ptr<const ClipRecording>(std::move(made));
}

std::span<const int16_t> ClipRecording::Cut(const ClipSpan& span) const {
  if (span.end_ms <= span.start_ms) return {};
  const uint64_t first =
      static_cast<uint64_t>(rate) * static_cast<uint64_t>(span.start_ms) / 1000;
  const uint64_t count = static_cast<uint64_t>(rate) *
                         static_cast<uint64_t>(span.end_ms - span.start_ms) /
                         1000;
  if (first >= samples.size()) return {};
  const size_t n =
      static_cast<size_t>(std::min<uint64_t>(count, samples.size() - first));
  return std::span<const int16_t>(samples).subspan(static_cast<size_t>(first),
                                                   n);
}
