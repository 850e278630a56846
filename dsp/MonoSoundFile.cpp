#include "dsp/MonoSoundFile.h"

#include <sndfile.h>

#include <cerrno>
#include <cstring>

#include "platform/RegularFile.h"

namespace bw {

void MonoSoundFile::Closer::operator()(void* file) const {
  sf_close(static_cast<SNDFILE*>(file));
}

MonoSoundFile::MonoSoundFile(std::string path, void* file, int rate)
    : path_(std::move(path)), file_(file), rate_(rate) {}

Result<MonoSoundFile> MonoSoundFile::Open(const std::string& path) {
  int error = 0;
  const int fd = OpenRegularForReading(path, error);
  if (fd < 0) {
    return Status::Failure(
        "kDtmfCannotReadFile", path,
        error == EINVAL ? "not a regular file" : std::strerror(error));
  }
  SF_INFO info{};
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!file)
    return Status::Failure("kDtmfCannotReadFile", path, sf_strerror(nullptr));
  MonoSoundFile opened(path, file, info.samplerate);
  if (info.channels != 1) {
    return Status::Failure("kDtmfFileNotMono", path,
                           std::to_string(info.channels));
  }
  if (info.samplerate <= 0) {
    return Status::Failure("kDtmfCannotReadFile", path, "no sample rate");
  }
  return opened;
}

Result<size_t> MonoSoundFile::Read(std::span<int16_t> out) {
  SNDFILE* file = static_cast<SNDFILE*>(file_.get());
  const sf_count_t got =
      sf_readf_short(file, out.data(), static_cast<sf_count_t>(out.size()));
  if (got < 0 || (got < static_cast<sf_count_t>(out.size()) &&
                  sf_error(file) != SF_ERR_NO_ERROR)) {
    return Status::Failure("kDtmfCannotReadFile", path_, sf_strerror(file));
  }
  return static_cast<size_t>(got);
}

}  // namespace bw
