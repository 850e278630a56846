#include "audio/ChannelWavFile.h"

#include <cstring>

namespace bw {

namespace {
// A tool writes wherever it is told: no free-space rule of the station.
int64_t Unknown(const std::string&) { return -1; }
}  // namespace

ChannelWavFile::ChannelWavFile(uint64_t max_data_bytes)
    : recorder_(&Unknown, max_data_bytes) {}

Status ChannelWavFile::Open(const std::string& path, int rate) {
  std::lock_guard lock(mutex_);
  problem_ = Status::Ok();
  marks_.clear();
  return recorder_.Start(path, rate);
}

int ChannelWavFile::Write(const std::byte* data, int length, bool,
                          bool notify) {
  std::lock_guard lock(mutex_);
  if (!problem_.IsOk()) return 0;  // full: the source waits
  if (notify) marks_.push_back(recorder_.DataBytes() / 2);
  if (!data || length <= 0) return 0;
  std::vector<int16_t> samples(static_cast<size_t>(length) / 2);
  std::memcpy(samples.data(), data, samples.size() * 2);
  problem_ = recorder_.Append(samples);
  if (!problem_.IsOk()) return 0;
  return length;
}

Status ChannelWavFile::Close() {
  std::lock_guard lock(mutex_);
  recorder_.Stop();
  return problem_;
}

bool ChannelWavFile::Full() const {
  std::lock_guard lock(mutex_);
  return !problem_.IsOk();
}

uint64_t ChannelWavFile::SamplesWritten() const {
  std::lock_guard lock(mutex_);
  return recorder_.DataBytes() / 2;
}

std::vector<size_t> ChannelWavFile::PauseMarks() const {
  std::lock_guard lock(mutex_);
  return marks_;
}

}  // namespace bw
