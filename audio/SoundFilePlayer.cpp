#include "audio/SoundFilePlayer.h"

#include "audio/BlockFormatConverter.h"
#include "platform/MessageLoop.h"
#include "platform/wave/SoundFileDecoder.h"

namespace bw {

SoundFilePlayer::SoundFilePlayer(MessageLoop& loop, int sample_rate)
    : loop_(loop), sample_rate_(sample_rate) {}

SoundFilePlayer::~SoundFilePlayer() { Stop(); }

int SoundFilePlayer::Play(const std::string& path, OutputMixer* mixer,
                          int channel, bool silence_watch) {
  // Opened before Stop, so that a bad path leaves the current playback running.
  Result<ReadableFile> file = ReadableFile::Open(path);
  if (!file.IsOk()) return -1;
  Stop();
  // Replaced after the join, since the old worker writes through the old MixerChannel.
  mixer_channel_ =
      mixer ? std::make_unique<MixerChannel>(*mixer, channel) : nullptr;
  Begin(path, std::move(*file), mixer_channel_.get(), silence_watch);
  return 0;
}

int SoundFilePlayer::Play(const std::string& path, ChannelTarget* target,
                          bool silence_watch) {
  Result<ReadableFile> file = ReadableFile::Open(path);
  if (!file.IsOk()) return -1;
  Stop();
  mixer_channel_.reset();
  Begin(path, std::move(*file), target, silence_watch);
  return 0;
}

void SoundFilePlayer::Begin(const std::string& path, ReadableFile file,
                            ChannelTarget* target, bool silence_watch) {
  path_ = path;
  watch_ = silence_watch;
  rate_ = sample_rate_;
  agc_ = agc_enabled_;
  silence_.Clear();
  file_ = std::move(file);
  worker_.Start(target, [this] { Run(); });
}

void SoundFilePlayer::Run() {
  const SoundKind kind = SoundKindOfPath(path_);
  if (kind != SoundKind::kNone) {
    auto decoder = OpenSoundFileDecoder(std::move(file_), kind, path_);
    if (decoder.IsOk()) PlayFile(**decoder);
  }
}

bool SoundFilePlayer::PlayFile(SoundFileDecoder& decoder) {
  auto converter = BlockFormatConverter::Create(decoder.Rate(), rate_);
  if (!converter.IsOk()) return true;  // nothing can be played
  // One second of the file per read. The converter gives its first second
  // a little short (its filter's delay), so what it gives is cut into whole
  // seconds again: each delivered block is one second of the file, and the
  // converter's tail joins the last block instead of trailing on its own.
  const size_t in_second = static_cast<size_t>(decoder.Rate());
  const size_t out_second = static_cast<size_t>(rate_);
  std::vector<int16_t> decoded, converted, block;
  for (;;) {
    if (!worker_.Hold()) return false;
    const bool more = decoder.Read(in_second, decoded) > 0;
    if (more) {
      (*converter)->Convert(decoded, converted);
    } else {
      (*converter)->Finish(converted);
    }
    size_t used = 0;
    while (converted.size() - used >= out_second ||
           (!more && used < converted.size())) {
      const size_t n = std::min(out_second, converted.size() - used);
      block.assign(converted.begin() + static_cast<long>(used),
                   converted.begin() + static_cast<long>(used + n));
      used += n;
      if (!Deliver(block)) return false;
    }
    converted.erase(converted.begin(),
                    converted.begin() + static_cast<long>(used));
    if (!more) return true;
  }
}

bool SoundFilePlayer::Deliver(std::vector<int16_t>& samples) {
  if (samples.empty()) return true;
  const bool mark = watch_ && silence_.Add(samples, rate_);
  if (agc_) agc_state_.Process(samples, loop_.Tick());
  return worker_.Write(std::span<const int16_t>(samples), mark);
}

}  // namespace bw
