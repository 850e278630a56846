// The library's C entry points: thin wrappers that keep every C++
// exception and every null handle on this side of the boundary.
#include <atomic>
#include <new>
#include <string>

#include "speechlib/HostLink.h"
#include "speechlib/Parlerin.h"
#include "speechlib/SpeechEngine.h"
#include "speechlib/Talk.h"

// The handle behind the C interface's opaque ParlerinTalk.
struct ParlerinTalk {
  bw::parlerin::Talk talk;
};

namespace bw::parlerin {
namespace {

// Atomic because talks may be created and released on different threads. ParlerinCanUnloadNow
// answers from this count alone.
std::atomic<int> live_talks{0};

// Null and "" both fall back to the default voice, so ParlerinVoiceAvailable(nullptr) asks about
// that one.
std::string VoiceOrDefault(const char* voice) {
  return voice != nullptr && *voice != '\0' ? std::string(voice)
                                            : Talk::DefaultVoice();
}

}  // namespace

}  // namespace bw::parlerin

using namespace bw::parlerin;

extern "C" {

PARLERIN_EXPORT int32_t SetCallbackAndFormat(SpeechCallback callback,
                                             void* context,
                                             const ParlerinWaveFormat* format) {
  InstallHostLink(callback, context, format);
  return 1;
}

PARLERIN_EXPORT ParlerinTalk* ParlerinTalkCreate(void) {
  // The nothrow form turns failed storage allocation into null instead of an exception crossing
  // the C boundary. Only a handle that exists is counted, to match the early return in
  // ParlerinTalkRelease.
  ParlerinTalk* talk = new (std::nothrow) ParlerinTalk;
  if (talk != nullptr) ++live_talks;
  return talk;
}

PARLERIN_EXPORT void ParlerinTalkRelease(ParlerinTalk* talk) {
  if (talk == nullptr) return;
  // The count drops after the delete, so ParlerinCanUnloadNow cannot answer 1 while this Talk's
  // destructor is still running library code.
  delete talk;
  --live_talks;
}

PARLERIN_EXPORT int32_t ParlerinTalkSetVoice(ParlerinTalk* talk,
                                             const char* voice) {
  if (talk == nullptr) return PARLERIN_E_ARGUMENT;
  try {
    // Null becomes an empty string here, so Talk::SetVoice is not handed a null pointer.
    return talk->talk.SetVoice(voice != nullptr ? voice : "");
  } catch (...) {
    return PARLERIN_E_ENGINE;
  }
}

PARLERIN_EXPORT int32_t ParlerinTalkSay(ParlerinTalk* talk, const char* text) {
  if (talk == nullptr) return PARLERIN_E_ARGUMENT;
  try {
    // Only the handle is checked here. Null text goes on to Talk::Say as it is.
    return talk->talk.Say(text);
  } catch (...) {
    return PARLERIN_E_ENGINE;
  }
}

PARLERIN_EXPORT int32_t ParlerinTalkWrite(ParlerinTalk* talk, const void* data,
                                          uint32_t count, uint32_t* written) {
  if (talk == nullptr) return PARLERIN_E_ARGUMENT;
  return talk->talk.Write(data, count, written);
}

PARLERIN_EXPORT int32_t ParlerinTalkSeek(ParlerinTalk* talk, int64_t move,
                                         int32_t origin,
                                         uint64_t* new_position) {
  if (talk == nullptr) return PARLERIN_E_ARGUMENT;
  return talk->talk.Seek(move, origin, new_position);
}

PARLERIN_EXPORT int32_t ParlerinTalkGetFormat(ParlerinTalk* talk,
                                              ParlerinWaveFormat* format) {
  if (talk == nullptr) return PARLERIN_E_ARGUMENT;
  return talk->talk.GetFormat(format);
}

PARLERIN_EXPORT int32_t ParlerinVoiceAvailable(const char* voice) {
  try {
    // Callers get a plain yes or no: a status other than PARLERIN_OK and a thrown exception both
    // end as 0.
    return CheckEngineVoice(VoiceOrDefault(voice)) == PARLERIN_OK ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

PARLERIN_EXPORT int32_t ParlerinCanUnloadNow(void) {
  return live_talks.load() == 0 ? 1 : 0;
}

}  // extern "C"
