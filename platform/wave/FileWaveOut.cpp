#include "platform/wave/FileWaveOut.h"

#include "platform/RegularFile.h"

namespace bw {

Status FileWaveOut::OpenSink(const WaveFormat& format) {
  if (format.bits_per_sample != 16)
    return Status::Failure("kWaveFormatNotSupported");
  Status target = CheckFileTarget(path_, "kCannotWriteSoundFile");
  if (!target.IsOk()) return target;
  SF_INFO info{};
  info.samplerate = static_cast<int>(format.samples_per_sec);
  info.channels = format.channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  file_.reset(sf_open(path_.c_str(), SFM_WRITE, &info));
  if (!file_)
    return Status::Failure("kCannotWriteSoundFile", path_,
                           sf_strerror(nullptr));
  return Status::Ok();
}

void FileWaveOut::Consume(std::span<const std::byte> data) {
  if (!file_) return;
  sf_write_raw(file_.get(), data.data(), static_cast<sf_count_t>(data.size()));
}

void FileWaveOut::CloseSink() { file_.reset(); }

}  // namespace bw
