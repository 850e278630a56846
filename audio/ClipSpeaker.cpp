#include "audio/ClipSpeaker.h"

#include <fstream>
#include <iterator>

#include "audio/BlockFormatConverter.h"
#include "audio/DigitRecording.h"
#include "platform/MessageLoop.h"

namespace bw {

namespace {
bool ReadWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}
}  // namespace

ClipSpeaker::~ClipSpeaker() { Stop(); }

bool ClipSpeaker::Load() {
  auto made = ClipRecording::Make(DigitRecordingWave(), DigitRecordingLabels(),
                                  "digits.wav");
  loaded_ = made.IsOk() ? *made : nullptr;
  return loaded_ != nullptr;
}

bool ClipSpeaker::Load(const std::string& wave_path,
                       const std::string& labels_path) {
  std::string wave, labels;
  // Dropped first, so a failure on either file leaves nothing loaded.
  loaded_ = nullptr;
  if (!ReadWholeFile(wave_path, wave) || !ReadWholeFile(labels_path, labels))
    return false;
  auto made =
      ClipRecording::Make(std::as_bytes(std::span(wave)), labels, wave_path);
  if (made.IsOk()) loaded_ = *made;
  return loaded_ != nullptr;
}

int ClipSpeaker::Start(const std::string& text, OutputMixer* mixer, int channel,
                       int output_rate) {
  // The old worker may still be writing through mixer_channel_, so it is joined before that object
  // is replaced.
  Stop();
  mixer_channel_ =
      mixer ? std::make_unique<MixerChannel>(*mixer, channel) : nullptr;
  Begin(text, mixer_channel_.get(), output_rate);
  return 1;
}

int ClipSpeaker::Start(const std::string& text, ChannelTarget* target,
                       int output_rate) {
  Stop();
  mixer_channel_.reset();
  Begin(text, target, output_rate);
  return 1;
}

void ClipSpeaker::Begin(const std::string& text, ChannelTarget* target,
                        int output_rate) {
  text_ = text;
  output_rate_ = output_rate;
  speaking_ = loaded_;
  worker_.Start(target, [this] { Run(); });
}

void ClipSpeaker::Run() {
  if (!speaking_) return;
  for (const std::string& word : SplitClipWords(text_)) {
    if (worker_.StopRequested()) break;
    const ClipSpan* span = FindClip(speaking_->clips, word);
    if (span && !PlayClip(*speaking_, speaking_->Cut(*span))) break;
  }
}

bool ClipSpeaker::PlayClip(const ClipRecording& recording,
                           std::span<const int16_t> clip) {
  if (clip.empty() || output_rate_ <= 0) return true;
  auto converter = BlockFormatConverter::Create(recording.rate, output_rate_);
  if (!converter.IsOk()) return true;
  const size_t second = static_cast<size_t>(recording.rate);
  std::vector<int16_t> out;
  for (size_t at = 0; at < clip.size(); at += second) {
    const auto chunk = clip.subspan(at, std::min(second, clip.size() - at));
    out.clear();
    (*converter)->Convert(chunk, out);
    if (at + chunk.size() == clip.size()) (*converter)->Finish(out);
    if (!worker_.HasTarget()) continue;
    if (!worker_.Write(std::span<const int16_t>(out), false)) return false;
  }
  return true;
}

}  // namespace bw
