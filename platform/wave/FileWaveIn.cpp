#include "platform/wave/FileWaveIn.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/RegularFile.h"

namespace bw {

Result<WaveFormat> FileWaveIn::OpenSource(const WaveFormat& asked,
                                          bool allow_mapping) {
  if (asked.channels != 1) return Status::Failure("kWaveFormatNotSupported");
  int error = 0;
  const int fd = OpenRegularForReading(path_, error);
  if (fd < 0) {
    return Status::Failure(
        "kCannotReadSoundFile", path_,
        error == EINVAL ? "not a regular file" : std::strerror(error));
  }
  SF_INFO info{};
  CHandle<SNDFILE, sf_close> file(sf_open_fd(fd, SFM_READ, &info, SF_TRUE));
  if (!file)
    return Status::Failure("kCannotReadSoundFile", path_, sf_strerror(nullptr));
  if (info.samplerate <= 0 || info.channels <= 0 ||
      (static_cast<uint32_t>(info.samplerate) != asked.samples_per_sec &&
       !allow_mapping)) {
    return Status::Failure("kWaveFormatNotSupported");
  }
  file_ = std::move(file);
  file_channels_ = info.channels;
  remaining_ = info.frames;
  finished_ = remaining_ <= 0;
  return WaveFormat::Pcm(static_cast<uint32_t>(info.samplerate));
}

void FileWaveIn::Produce(std::span<std::byte> out) {
  const size_t wanted = out.size() / 2;
  size_t got = 0;
  if (file_ && !finished_) {
    frames_.resize(wanted * static_cast<size_t>(file_channels_));
    got = static_cast<size_t>(std::max<sf_count_t>(
        0, sf_readf_short(file_.get(), frames_.data(),
                          static_cast<sf_count_t>(wanted))));
    remaining_ -= static_cast<sf_count_t>(got);
    if (got < wanted || remaining_ <= 0) finished_ = true;
    for (size_t i = 0; i < got; ++i) {
      int sum = 0;
      for (int c = 0; c < file_channels_; ++c)
        sum += frames_[i * file_channels_ + c];
      const int16_t sample = static_cast<int16_t>(sum / file_channels_);
      std::memcpy(out.data() + 2 * i, &sample, 2);
    }
  }
  std::fill(out.begin() + static_cast<long>(2 * got), out.end(), std::byte{0});
}

void FileWaveIn::CloseSource() { file_.reset(); }

}  // namespace bw
