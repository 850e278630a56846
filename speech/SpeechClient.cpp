#include "speech/SpeechClient.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/MessageLoop.h"
#include "speech/ParlerinLibrary.h"

namespace bw {

namespace {

// A read error ends the loop like the end of the file: the text read so far is returned.
std::string ReadText(const ReadableFile& file) {
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(file.Fd(), buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// One channel of 16 bits makes 2 bytes per frame, so a rate of 22050 gives 44100 bytes per second.
ParlerinWaveFormat BlockFormat(int rate) {
  const uint32_t r = static_cast<uint32_t>(rate);
  return ParlerinWaveFormat{1, 1, r, 2 * r, 2, 16, 0};
}

}  // namespace

SpeechClient::SpeechClient(MessageLoop& loop, int sample_rate,
                           std::string library)
    : loop_(loop), library_(std::move(library)), sample_rate_(sample_rate) {}

SpeechClient::~SpeechClient() { Stop(); }

int SpeechClient::Speak(const std::string& path, OutputMixer* mixer,
                        int channel) {
  // Opened before Stop, so that a failed open leaves speech in progress running.
  Result<ReadableFile> file = ReadableFile::Open(path);
  if (!file.IsOk()) return -1;
  Stop();
  // Replaced after Stop has joined the worker, which writes through the old channel object.
  mixer_channel_ =
      mixer ? std::make_unique<MixerChannel>(*mixer, channel) : nullptr;
  Begin(std::move(*file), mixer_channel_.get());
  return 0;
}

int SpeechClient::Speak(const std::string& path, ChannelTarget* target) {
  Result<ReadableFile> file = ReadableFile::Open(path);
  if (!file.IsOk()) return -1;
  Stop();
  mixer_channel_.reset();
  Begin(std::move(*file), target);
  return 0;
}

void SpeechClient::Begin(ReadableFile file, ChannelTarget* target) {
  file_ = std::move(file);
  rate_ = sample_rate_;
  agc_ = agc_enabled_;
  speaking_voice_ = voice_;
  worker_.Start(target, [this] { Run(); });
}

bool SpeechClient::IsAvailable() const {
  auto library = ParlerinLibrary::Load(library_);
  if (!library.IsOk()) return false;
  if (library->voice_available)
    return library->voice_available(voice_.c_str()) == 1;
  // Without the voice query, creating a Talk is the whole test, and the voice name is not checked.
  if (!library->talk_create || !library->talk_release) return false;
  ParlerinTalk* talk = library->talk_create();
  if (!talk) return false;
  library->talk_release(talk);
  return true;
}

void SpeechClient::Run() { SayText(ReadText(ReadableFile(file_.Release()))); }

void SpeechClient::SayText(const std::string& text) {
  auto library = ParlerinLibrary::Load(library_);
  if (!library.IsOk() || !library->set_callback_and_format) return;
  const ParlerinWaveFormat format = BlockFormat(rate_);
  // Must precede talk_say, which copies the callback and format when it starts.
  library->set_callback_and_format(&SpeechClient::OnSpeech, this, &format);
  if (library->talk_create && library->talk_release && library->talk_say) {
    if (ParlerinTalk* talk = library->talk_create()) {
      // Every failure (no such voice, no engine) ends the same way.
      if (!library->talk_set_voice ||
          library->talk_set_voice(talk, speaking_voice_.c_str()) ==
              PARLERIN_OK) {
        library->talk_say(talk, text.c_str());
      }
      library->talk_release(talk);
    }
  }
  // Disconnects this client before `library` closes, since the installed callback outlives dlclose
  // and would keep pointing here.
  library->set_callback_and_format(nullptr, nullptr, &format);
}

int32_t SpeechClient::OnSpeech(void* context, int32_t message, const void* data,
                               uint32_t length) {
  auto* self = static_cast<SpeechClient*>(context);
  if (self->worker_.StopRequested()) return 0;
  if (message == PARLERIN_MSG_AUDIO)
    return self->DeliverAudio(data, length) ? 1 : 0;
  if (message == PARLERIN_MSG_SENTENCE) self->worker_.Notify();
  return 1;
}

bool SpeechClient::DeliverAudio(const void* data, uint32_t length) {
  if (!data || length < 2) return true;
  if (!worker_.Hold()) return false;
  if (!worker_.HasTarget()) return true;
  std::vector<int16_t> samples(length / 2);
  std::memcpy(samples.data(), data, samples.size() * 2);
  if (agc_) agc_state_.Process(samples, loop_.Tick());
  return worker_.Write(std::span<const int16_t>(samples), false);
}

}  // namespace bw
