#include "platform/wave/FileWaveIn.h"

#include <algorithm>
#include <cstring>

namespace bw {

Result<WaveFormat> FileWaveIn::OpenSource(const WaveFormat& asked,
                                          bool allow_mapping) {
  if (asked.channels != 1) return Status::Failure("kWaveFormatNotSupported");
  Result<ReadableFile> file = ReadableFile::Open(path_);
  if (!file.IsOk()) return file.Error();
  SoundKind kind = SoundKindOfPath(path_);
  if (kind == SoundKind::kNone) kind = SoundKind::kOther;
  auto decoder = OpenSoundFileDecoder(std::move(*file), kind, path_);
  if (!decoder.IsOk()) return decoder.Error();
  const int rate = (*decoder)->Rate();
  if (static_cast<uint32_t>(rate) != asked.samples_per_sec && !allow_mapping)
    return Status::Failure("kWaveFormatNotSupported");
  decoder_ = std::move(*decoder);
  finished_ = false;
  return WaveFormat::Pcm(static_cast<uint32_t>(rate));
}

void FileWaveIn::Produce(std::span<std::byte> out) {
  const size_t wanted = out.size() / 2;
  size_t got = 0;
  while (decoder_ && !finished_ && got < wanted) {
    const size_t n = decoder_->Read(wanted - got, piece_);
    if (n == 0) {
      finished_ = true;
      break;
    }
    std::memcpy(out.data() + 2 * got, piece_.data(), 2 * n);
    got += n;
  }
  std::fill(out.begin() + static_cast<long>(2 * got), out.end(), std::byte{0});
}

void FileWaveIn::CloseSource() { decoder_.reset(); }

}  // namespace bw
