#include "audio/WavFile.h"

#include <sndfile.h>

#include <cerrno>
#include <cstring>

#include "platform/CHandle.h"
#include "platform/RegularFile.h"

namespace bw {

namespace {
using SndFile = CHandle<SNDFILE, sf_close>;
}  // namespace

Status WriteWavFile(const std::string& path, int rate,
                    std::span<const int16_t> samples, uint64_t max_data_bytes) {
  if (samples.size() > max_data_bytes / 2)
    return Status::Failure("kSoundFileTooLarge", path);
  Status target = CheckFileTarget(path, "kCannotWriteSoundFile");
  if (!target.IsOk()) return target;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SndFile file(sf_open(path.c_str(), SFM_WRITE, &info));
  if (!file)
    return Status::Failure("kCannotWriteSoundFile", path, sf_strerror(nullptr));
  const sf_count_t n = static_cast<sf_count_t>(samples.size());
  const sf_count_t written = sf_write_short(file.get(), samples.data(), n);
  const std::string error = sf_strerror(file.get());
  file.reset();
  if (written != n)
    return Status::Failure("kCannotWriteSoundFile", path, error);
  return Status::Ok();
}

Result<WavContents> ReadWavFile(const std::string& path) {
  int error = 0;
  const int fd = OpenRegularForReading(path, error);
  if (fd < 0) {
    return Status::Failure(
        "kCannotReadSoundFile", path,
        error == EINVAL ? "not a regular file" : std::strerror(error));
  }
  SF_INFO info{};
  SndFile file(sf_open_fd(fd, SFM_READ, &info, SF_TRUE));
  if (!file)
    return Status::Failure("kCannotReadSoundFile", path, sf_strerror(nullptr));
  WavContents out;
  out.rate = info.samplerate;
  out.channels = info.channels;
  out.samples.resize(static_cast<size_t>(info.frames) * info.channels);
  out.samples.resize(static_cast<size_t>(
      sf_read_short(file.get(), out.samples.data(),
                    static_cast<sf_count_t>(out.samples.size()))));
  return out;
}

}  // namespace bw
