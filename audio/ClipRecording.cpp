#include "audio/ClipRecording.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/CHandle.h"

namespace bw {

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
  // Keeps `at` within 0..size, so the remaining count in Read is never negative; a seek past the
  // end lands on the end.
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

// The sound is opened with SFM_READ, so this only fills the callback table.
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }

sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->at; }

// Bytes per frame of a PCM or float encoding; other encodings are cut as
// if they were 16-bit.
int FrameBytes(const SF_INFO& info) {
  int sample_bytes = 2;
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      sample_bytes = 1;
      break;
    case SF_FORMAT_PCM_24:
      sample_bytes = 3;
      break;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      sample_bytes = 4;
      break;
    case SF_FORMAT_DOUBLE:
      sample_bytes = 8;
      break;
    default:
      break;
  }
  return sample_bytes * info.channels;
}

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
  CHandle<SNDFILE, sf_close> sf(sf_open_virtual(&io, SFM_READ, &info, &memory));
  if (!sf)
    return Status::Failure("kCannotReadSoundFile", name, sf_strerror(nullptr));
  if (info.channels < 1 || info.samplerate < 1000 || info.samplerate > 768000) {
    return Status::Failure("kCannotReadSoundFile", name,
                           "unsupported rate or channels");
  }
  made->rate = info.samplerate;
  made->frame_bytes = FrameBytes(info);
  const size_t channels = static_cast<size_t>(info.channels);
  std::vector<double> frames(1024 * channels);
  for (;;) {
    const sf_count_t got = sf_readf_double(sf.get(), frames.data(), 1024);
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
  return std::shared_ptr<const ClipRecording>(std::move(made));
}

std::span<const int16_t> ClipRecording::Cut(const ClipSpan& span) const {
  if (span.end_ms <= span.start_ms || frame_bytes <= 0) return {};
  const uint64_t fb = static_cast<uint64_t>(frame_bytes);
  const uint64_t per_second = static_cast<uint64_t>(rate) * fb;
  const uint64_t data_bytes = samples.size() * fb;
  uint64_t first = per_second * static_cast<uint64_t>(span.start_ms) / 1000;
  if (first >= data_bytes) return {};
  uint64_t length =
      per_second * static_cast<uint64_t>(span.end_ms - span.start_ms) / 1000;
  length = std::min(length, data_bytes - first) & ~uint64_t{1};
  first &= ~uint64_t{1};
  const size_t at = static_cast<size_t>(first / fb);
  const size_t n =
      std::min(static_cast<size_t>(length / fb), samples.size() - at);
  return std::span<const int16_t>(samples).subspan(at, n);
}

}  // namespace bw
