#include "platform/wave/TransmitterRecording.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/MessageLoop.h"
#include "platform/wave/WavLimits.h"

namespace bw {

void TransmitterRecording::SfCloser::operator()(void* file) const {
  if (file) sf_close(static_cast<SNDFILE*>(file));
}

TransmitterRecording::TransmitterRecording(const MessageLoop& loop,
                                           int sample_rate, Layout layout,
                                           std::string wav_path,
                                           std::string timeline_path)
    : loop_(loop),
      rate_(sample_rate),
      layout_(layout),
      start_tick_(loop.Tick()),
      wav_path_(std::move(wav_path)),
      timeline_path_(std::move(timeline_path)),
      max_data_bytes_(kMaxWavDataBytes) {}

TransmitterRecording::~TransmitterRecording() { Finish(); }

Status TransmitterRecording::Open() {
  if (IsOpen()) return Status::Ok();
  if (finished_)
    return Status::Failure("kCannotWriteFile", wav_path_, "already finished");
  const std::string& wav_path = wav_path_;
  const std::string& timeline_path = timeline_path_;
  SF_INFO info{};
  info.samplerate = rate_;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* wav = sf_open(wav_path.c_str(), SFM_WRITE, &info);
  if (!wav) {
    return Status::Failure("kCannotWriteSoundFile", wav_path,
                           sf_strerror(nullptr));
  }
  wav_.reset(wav);
  timeline_.reset(std::fopen(timeline_path.c_str(), "w"));
  if (!timeline_) {
    const std::string why = std::strerror(errno);
    wav_.reset();
    return Status::Failure("kCannotWriteFile", timeline_path, why);
  }
  queued_.clear();
  done_ = queued_end_ = NowSample();
  file_samples_ = 0;
  header_samples_ = 0;
  if (layout_ == Layout::kWholeTime) {
    const int64_t start = done_;
    done_ = 0;
    Advance(start);  // silence from station time 0
  }
  return Status::Ok();
}

int64_t TransmitterRecording::NowMs() const {
  return static_cast<uint32_t>(loop_.Tick() - start_tick_);
}

int64_t TransmitterRecording::NowSample() const {
  return NowMs() * rate_ / 1000;
}

void TransmitterRecording::Play(std::span<const std::byte> pcm) {
  if (!IsOpen()) return;
  const int64_t now = NowSample();
  Advance(now);
  queued_end_ = std::max(queued_end_, now);  // after a gap: starts now
  const size_t count = pcm.size() / 2;
  for (size_t i = 0; i < count; ++i) {
    int16_t s;
    std::memcpy(&s, pcm.data() + 2 * i, 2);
    queued_.push_back(s);
  }
  queued_end_ += static_cast<int64_t>(count);
}

void TransmitterRecording::DropUnplayed() {
  if (!IsOpen()) return;
  Advance(NowSample());
  queued_.clear();
  queued_end_ = done_;
}

void TransmitterRecording::SetKeyed(bool on) {
  if (on == keyed_) return;
  if (IsOpen()) Advance(NowSample());
  keyed_ = on;
  if (!timeline_) return;
  const int64_t ms = NowMs();
  const char* change = on ? "key" : "unkey";
  if (layout_ == Layout::kWholeTime) {
    std::fprintf(timeline_.get(), "%lld.%03lld\t%s\n",
                 static_cast<long long>(ms / 1000),
                 static_cast<long long>(ms % 1000), change);
  } else {
    const int64_t file_ms = file_samples_ * 1000 / rate_;
    std::fprintf(timeline_.get(), "%lld.%03lld\t%s\t%lld.%03lld\n",
                 static_cast<long long>(ms / 1000),
                 static_cast<long long>(ms % 1000), change,
                 static_cast<long long>(file_ms / 1000),
                 static_cast<long long>(file_ms % 1000));
  }
  if (std::fflush(timeline_.get()) != 0 || std::ferror(timeline_.get())) {
    Fail(Status::Failure("kCannotWriteFile", timeline_path_,
                         std::strerror(errno)));
  }
}

void TransmitterRecording::Advance(int64_t to) {
  while (done_ < to) {
    const int64_t queued_start =
        queued_end_ - static_cast<int64_t>(queued_.size());
    chunk_.clear();
    if (!queued_.empty() && queued_start <= done_) {
      // Queued audio plays now (nothing queued lies behind done_).
      const size_t n = static_cast<size_t>(
          std::min<int64_t>(to - done_, static_cast<int64_t>(queued_.size())));
      chunk_.assign(queued_.begin(), queued_.begin() + static_cast<long>(n));
      queued_.erase(queued_.begin(), queued_.begin() + static_cast<long>(n));
    } else {
      // Nothing plays until the queue starts (or until `to`).
      const int64_t until =
          queued_.empty() ? to : std::min<int64_t>(to, queued_start);
      chunk_.assign(static_cast<size_t>(until - done_), 0);
    }
    done_ += static_cast<int64_t>(chunk_.size());
    if (keyed_) {
      WriteSamples(chunk_.data(), chunk_.size());
    } else if (layout_ == Layout::kWholeTime) {
      std::fill(chunk_.begin(), chunk_.end(), int16_t{0});
      WriteSamples(chunk_.data(), chunk_.size());
    }
  }
}

void TransmitterRecording::Fail(const Status& failure) {
  if (failed_) return;
  failed_ = true;
  if (on_failure_) on_failure_(failure);
}

void TransmitterRecording::WriteSamples(const int16_t* samples, size_t count) {
  if (!wav_ || count == 0 || failed_) return;
  if (2 * static_cast<uint64_t>(file_samples_ + static_cast<int64_t>(count)) >
      max_data_bytes_) {
    Fail(Status::Failure("kRecordingFull", wav_path_));
    return;
  }
  SNDFILE* file = static_cast<SNDFILE*>(wav_.get());
  const sf_count_t written =
      sf_write_short(file, samples, static_cast<sf_count_t>(count));
  if (written != static_cast<sf_count_t>(count)) {
    Fail(
        Status::Failure("kCannotWriteSoundFile", wav_path_, sf_strerror(file)));
  }
  file_samples_ += std::max<int64_t>(0, written);
  // The sizes in the header, about once a second of audio: a reader during
  // the run sees nearly all of it, without a rewrite per block.
  if (file_samples_ - header_samples_ >= rate_) {
    sf_command(static_cast<SNDFILE*>(wav_.get()), SFC_UPDATE_HEADER_NOW,
               nullptr, 0);
    header_samples_ = file_samples_;
  }
}

void TransmitterRecording::Finish(int64_t end_ms) {
  if (!IsOpen()) return;
  finished_ = true;
  if (end_ms < 0) {
    Advance(NowSample());
  } else {
    Advance(end_ms * rate_ / 1000);
  }
  queued_.clear();
  wav_.reset();
  timeline_.reset();
}

}  // namespace bw
