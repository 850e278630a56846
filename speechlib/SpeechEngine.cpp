#include "speechlib/SpeechEngine.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <locale.h>

#include <cstring>
#include <mutex>

#include "speechlib/Parlerin.h"

namespace bw::parlerin {

namespace {

// Milliseconds of audio per engine callback: one station block.
constexpr int kEngineBufferMs = 100;

enum class EngineState { kNotLoaded, kLoaded, kFailed };

// Everything below is guarded by EngineMutex(): the engine's own state is
// global, so one Speak runs at a time in the whole process.
std::mutex& EngineMutex() {
  static std::mutex mutex;
  return mutex;
}

struct Engine {
  EngineState state = EngineState::kNotLoaded;
  int rate = 0;
  std::string voice;               // the voice loaded now; empty: none known
  locale_t text_locale = nullptr;  // the locale the engine reads text in
  // The Speak in progress.
  EngineSink* sink = nullptr;
  int64_t samples = 0;   // delivered in this Speak
  bool stopped = false;  // the sink asked to stop
  bool failed = false;   // the sink threw
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

// True on the thread that is inside a Speak (in the sink's callbacks): the
// engine cannot be entered again from there.
thread_local bool inside_speak = false;

// Hands one engine buffer to the sink, split at each sentence start.
bool DeliverBuffer(Engine& e, const short* wav, int count,
                   const espeak_EVENT* events) {
  int done = 0;
  for (const espeak_EVENT* ev = events;
       ev != nullptr && ev->type != espeakEVENT_LIST_TERMINATED; ++ev) {
    if (ev->type != espeakEVENT_SENTENCE) continue;
    int64_t at = int64_t{ev->audio_position} * e.rate / 1000 - e.samples;
    if (at < done) at = done;
    if (at > count) at = count;
    if (at > done) {
      if (!e.sink->OnAudio({wav + done, static_cast<size_t>(at - done)}))
        return false;
      done = static_cast<int>(at);
    }
    if (!e.sink->OnSentence()) return false;
  }
  if (count > done &&
      !e.sink->OnAudio({wav + done, static_cast<size_t>(count - done)}))
    return false;
  return true;
}

// The engine's synthesis callback: 0 goes on, 1 aborts.
int OnEngineOutput(short* wav, int count, espeak_EVENT* events) {
  Engine& e = TheEngine();
  if (e.sink == nullptr || e.stopped || e.failed) return 1;
  if (wav == nullptr) return 0;  // the end of the text
  if (count < 0) count = 0;
  bool go_on = false;
  try {
    go_on = DeliverBuffer(e, wav, count, events);
  } catch (...) {  // never through the engine's C frames
    e.failed = true;
    return 1;
  }
  e.samples += count;
  if (!go_on) e.stopped = true;
  return go_on ? 0 : 1;
}

// REQUIRES: EngineMutex() held.
int LoadEngine(Engine& e) {
  if (e.state == EngineState::kLoaded) return PARLERIN_OK;
  if (e.state == EngineState::kFailed) return PARLERIN_E_NO_ENGINE;
  e.state = EngineState::kFailed;  // the engine cannot be loaded twice

  // The engine sets the process's character locale while it loads; keep
  // the host's and give the engine a locale of its own for reading text.
  const char* host = setlocale(LC_CTYPE, nullptr);
  const std::string host_ctype = host != nullptr ? host : "C";
  espeak_ng_InitializePath(nullptr);
  espeak_ng_ERROR_CONTEXT context = nullptr;
  const espeak_ng_STATUS loaded = espeak_ng_Initialize(&context);
  if (context != nullptr) espeak_ng_ClearErrorContext(&context);
  setlocale(LC_CTYPE, host_ctype.c_str());
  if (loaded != ENS_OK) return PARLERIN_E_NO_ENGINE;
  if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, kEngineBufferMs,
                                 nullptr) != ENS_OK)
    return PARLERIN_E_NO_ENGINE;
  e.rate = espeak_ng_GetSampleRate();
  if (e.rate <= 0) return PARLERIN_E_NO_ENGINE;
  espeak_SetSynthCallback(OnEngineOutput);
  e.text_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  e.state = EngineState::kLoaded;
  return PARLERIN_OK;
}

// REQUIRES: EngineMutex() held and the engine loaded.
int SelectVoice(Engine& e, const std::string& voice) {
  if (!IsPlainVoiceName(voice)) return PARLERIN_E_NO_VOICE;
  if (e.voice == voice) return PARLERIN_OK;
  e.voice.clear();
  // A voice file's name ("en-us", "de"), else a language that voices
  // speak ("en-gb").
  if (espeak_ng_SetVoiceByName(voice.c_str()) != ENS_OK) {
    espeak_VOICE wanted{};
    wanted.languages = voice.c_str();
    if (espeak_ng_SetVoiceByProperties(&wanted) != ENS_OK)
      return PARLERIN_E_NO_VOICE;
  }
  e.voice = voice;
  return PARLERIN_OK;
}

// Renders in the engine's text locale on this thread only.
class ThreadLocale {
 public:
  explicit ThreadLocale(locale_t locale)
      : previous_(locale != nullptr ? uselocale(locale) : nullptr) {}
  ~ThreadLocale() {
    if (previous_ != nullptr) uselocale(previous_);
  }
  ThreadLocale(const ThreadLocale&) = delete;
  ThreadLocale& operator=(const ThreadLocale&) = delete;

 private:
  locale_t previous_;
};

}  // namespace

bool IsPlainVoiceName(const std::string& voice) {
  if (voice.empty() || voice.size() > 64) return false;
  // MBROLA voices need an outside program that the station does not ship.
  if (voice.rfind("mb-", 0) == 0) return false;
  for (const char c : voice) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                       c == '+';
    if (!plain) return false;
  }
  return true;
}

int CheckEngineVoice(const std::string& voice) {
  if (inside_speak) return PARLERIN_E_BUSY;
  std::lock_guard lock(EngineMutex());
  Engine& e = TheEngine();
  if (const int loaded = LoadEngine(e); loaded != PARLERIN_OK) return loaded;
  return SelectVoice(e, voice);
}

int SpeakWithEngine(const std::string& voice, const char* text,
                    EngineSink& sink) {
  if (inside_speak) return PARLERIN_E_BUSY;
  std::lock_guard lock(EngineMutex());
  Engine& e = TheEngine();
  if (const int loaded = LoadEngine(e); loaded != PARLERIN_OK) return loaded;
  if (const int selected = SelectVoice(e, voice); selected != PARLERIN_OK)
    return selected;
  if (!sink.Start(e.rate)) return PARLERIN_E_FORMAT;

  e.sink = &sink;
  e.samples = 0;
  e.stopped = false;
  e.failed = false;
  struct InsideSpeak {
    InsideSpeak() { inside_speak = true; }
    ~InsideSpeak() { inside_speak = false; }
    InsideSpeak(const InsideSpeak&) = delete;
    InsideSpeak& operator=(const InsideSpeak&) = delete;
  } inside;
  espeak_ng_STATUS status;
  {
    ThreadLocale in_text_locale(e.text_locale);
    status = espeak_ng_Synthesize(text, std::strlen(text) + 1, 0, POS_CHARACTER,
                                  0, espeakCHARS_AUTO, nullptr, nullptr);
  }
  e.sink = nullptr;
  if (e.failed || (!e.stopped && status != ENS_OK)) return PARLERIN_E_ENGINE;
  if (e.stopped || !sink.Finish()) return PARLERIN_STOPPED;
  return PARLERIN_OK;
}

}  // namespace bw::parlerin
