#include "speechlib/Talk.h"

#include <cstdlib>

#include "speechlib/HostLink.h"
#include "speechlib/SayOutput.h"
#include "speechlib/SpeechEngine.h"

namespace bw::parlerin {

std::string Talk::DefaultVoice() {
  const char* chosen = std::getenv("PARLERIN_VOICE");
  if (chosen != nullptr && *chosen != '\0') return chosen;
  return "en-us";
}

int Talk::SetVoice(const std::string& voice) {
  // Only the name's form is checked here; a voice that is not installed shows up in Say.
  if (!voice.empty() && !IsPlainVoiceName(voice)) return PARLERIN_E_NO_VOICE;
  std::lock_guard lock(mutex_);
  voice_ = voice;
  return PARLERIN_OK;
}

std::string Talk::Voice() const {
  std::lock_guard lock(mutex_);
  return voice_.empty() ? DefaultVoice() : voice_;
}

int Talk::Say(const char* text) {
  if (text == nullptr) return PARLERIN_E_ARGUMENT;
  // exchange returns the old value, so of two racing calls one proceeds; the loser returns before
  // Done exists and leaves the flag set.
  if (saying_.exchange(true)) return PARLERIN_E_BUSY;
  struct Done {
    std::atomic<bool>& flag;
    ~Done() { flag = false; }
  } done{saying_};

  // The callback and format stay those of this moment for the whole text.
  const HostLinkSnapshot link = CurrentHostLink();
  if (!SayOutput::CanRender(link.format)) return PARLERIN_E_FORMAT;
  if (*text == '\0') return PARLERIN_OK;

  SayOutput output(*this, link);
  return SpeakWithEngine(Voice(), text, output);
}

int Talk::Write(const void* data, uint32_t count, uint32_t* written) {
  if (data == nullptr && count > 0) return PARLERIN_E_ARGUMENT;
  const HostLinkSnapshot link = CurrentHostLink();
  if (link.callback != nullptr && count > 0)
    link.callback(link.context, PARLERIN_MSG_AUDIO, data, count);
  if (written != nullptr) *written = count;
  // Counted even without a callback. Advance locks mutex_ itself, so it must not be held here.
  Advance(count);
  return PARLERIN_OK;
}

int Talk::Seek(int64_t move, int32_t origin, uint64_t* new_position) {
  std::lock_guard lock(mutex_);
  int64_t target = 0;
  switch (origin) {
    case PARLERIN_SEEK_SET:
      target = move;
      break;
    case PARLERIN_SEEK_CUR: {
      const uint64_t now = position_;
      if (move < 0 && static_cast<uint64_t>(-(move + 1)) + 1 > now)
        return PARLERIN_E_ARGUMENT;                   // before the start
      position_ = now + static_cast<uint64_t>(move);  // wraps back for move < 0
      if (new_position != nullptr) *new_position = position_;
      return PARLERIN_OK;
    }
    case PARLERIN_SEEK_END:
      target = 0;  // the stream keeps nothing: its end is its start
      break;
    default:
      return PARLERIN_E_ARGUMENT;
  }
  if (target < 0) return PARLERIN_E_ARGUMENT;
  position_ = static_cast<uint64_t>(target);
  if (new_position != nullptr) *new_position = position_;
  return PARLERIN_OK;
}

int Talk::GetFormat(ParlerinWaveFormat* format) const {
  if (format == nullptr) return PARLERIN_E_ARGUMENT;
  *format = CurrentHostLink().format;
  return PARLERIN_OK;
}

void Talk::Advance(uint64_t bytes) {
  std::lock_guard lock(mutex_);
  position_ += bytes;
}

}  // namespace bw::parlerin
