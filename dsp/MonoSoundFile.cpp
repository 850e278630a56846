#include "dsp/MonoSoundFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/RegularFile.h"
#include "platform/wave/Mp3Decoder.h"
#include "platform/wave/SoundFileDecoder.h"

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
  if (SoundKindOfPath(path) == SoundKind::kMp3) {
    // MP3 through the players' own decoder: libsndfile's would print
    // libmpg123's notes about a damaged stream on the terminal.
    auto decoder = Mp3Decoder::Open(ReadableFile(fd), path);
    if (!decoder.IsOk()) {
      return Status::Failure("kDtmfCannotReadFile", path,
                             decoder.Error().Insert(2));
    }
    const int rate = (*decoder)->Rate();
    MonoSoundFile opened(path, nullptr, rate);
    opened.decoder_ = std::move(*decoder);
    return opened;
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
  if (decoder_) {
    size_t got = 0;
    std::vector<int16_t> piece;
    while (got < out.size()) {
      const size_t n = decoder_->Read(out.size() - got, piece);
      if (n == 0) break;
      std::copy(piece.begin(), piece.begin() + static_cast<long>(n),
                out.begin() + static_cast<long>(got));
      got += n;
    }
    return got;
  }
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
