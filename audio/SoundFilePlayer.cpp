#include "audio/SoundFilePlayer.h"

#include "audio/BlockFormatConverter.h"
#include "audio/ChannelWrite.h"
#include "audio/SoundFileDecoder.h"
#include "platform/MessageLoop.h"

SoundFilePlayer::SoundFilePlayer(MessageLoop& loop, int sample_rate)
    : loop_(loop), sample_rate_(sample_rate) {}

SoundFilePlayer::~SoundFilePlayer() { Stop(); }

int SoundFilePlayer::Play(const std::string& path, OutputMixer* mixer, int channel,
                          bool silence_watch) {
  Result<ReadableFile> file = ReadableFile::Open(path);
  if (!file.IsOk()) return -1;
  Stop();
  mixer_channel_ = mixer ? std::make_unique<MixerChannel>(*mixer, channel) : nullptr;
  Begin(path, std::move(*file), mixer_channel_.get(), silence_watch);
  return 0;
}

int SoundFilePlayer::Play(const std::string& path, ChannelTarget* target, bool silence_watch) {
  Result<ReadableFile> file = ReadableFile::Open(path);
  if (!file.IsOk()) return -1;
  Stop();
  mixer_channel_.reset();
  Begin(path, std::move(*file), target, silence_watch);
  return 0;
}

void SoundFilePlayer::Begin(const std::string& path, ReadableFile file, ChannelTarget* target,
                            bool silence_watch) {
  target_ = target;
  path_ = path;
  watch_ = silence_watch;
  rate_ = sample_rate_;
  agc_ = agc_enabled_;
  silence_.Clear();
  pause_.Resume();
  file_ = std::move(file);
  playing_ = true;
  worker_ = loop_.StartThread([this](std::stop_token stop) { Run(stop); });
}

void SoundFilePlayer::Stop() {
  worker_.request_stop();
  if (worker_.joinable()) worker_.join();
  playing_ = false;
}

void SoundFilePlayer::Run(std::stop_token stop) {
  const SoundKind kind = SoundKindOfPath(path_);
  if (kind != SoundKind::kNone) {
    auto decoder = OpenSoundFileDecoder(std::move(file_), kind, path_);
    if (decoder.IsOk()) PlayFile(stop, **decoder);
  }
  if (target_) target_->Write(nullptr, 0, true, false);
  playing_ = false;
}

bool SoundFilePlayer::PlayFile(std::stop_token stop, SoundFileDecoder& decoder) {
  auto converter = BlockFormatConverter::Create(decoder.Rate(), rate_);
  if (!converter.IsOk()) return true;  // nothing can be played
  // One second of the file per read. Each converted second is delivered
  // after the next has been read, so the converter's tail can join the
  // last one instead of trailing as a sliver of its own.
  const size_t second = static_cast<size_t>(decoder.Rate());
  std::vector<int16_t> decoded, held, fresh;
  for (;;) {
    if (!pause_.Hold(loop_, stop)) {
      if (target_) target_->Reset();
      return false;
    }
    if (decoder.Read(second, decoded) == 0) {
      (*converter)->Finish(held);
      return Deliver(stop, held);
    }
    fresh.clear();
    (*converter)->Convert(decoded, fresh);
    if (!Deliver(stop, held)) return false;
    std::swap(held, fresh);
  }
}

bool SoundFilePlayer::Deliver(std::stop_token stop, std::vector<int16_t>& samples) {
  if (samples.empty()) return true;
  const bool mark = watch_ && silence_.Add(samples, rate_);
  if (agc_) agc_state_.Process(samples, loop_.Tick());
  if (!target_) return !stop.stop_requested();
  return WriteToChannel(*target_, loop_, stop, samples, mark);
}
