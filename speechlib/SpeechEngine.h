// SpeechEngine: the process's one text-to-speech engine (espeak-ng), which
// renders text as 16-bit mono samples at its own rate and marks where each
// sentence starts.
//
// Threads: any thread, but not from inside a sink call (PARLERIN_E_BUSY
// there). The engine is a single global in the process, so a
// call waits while another thread's Speak runs; the sink's methods run on
// the thread that called Speak, inside it. The engine is loaded on first
// use and stays loaded for the life of the process.
// Results: PARLERIN_OK, PARLERIN_STOPPED, or a negative PARLERIN_E_... code.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace bw::parlerin {

// What the engine renders goes here, in stream order.
class EngineSink {
 public:
  virtual ~EngineSink() = default;
  // One rendered block at SpeechEngine's rate. Return false to stop.
  virtual bool OnAudio(std::span<const int16_t> samples) = 0;
  // A sentence starts after all samples delivered so far. False: stop.
  virtual bool OnSentence() = 0;
  // Called once before any OnAudio with the engine's rate; false (the
  // sink cannot take that rate) ends Speak with PARLERIN_E_FORMAT.
  virtual bool Start(int engine_rate) = 0;
  // Called once after the whole text was rendered. False: stopped.
  virtual bool Finish() = 0;
};

// Renders `text` (NUL-terminated, UTF-8 or 8-bit) with `voice` into
// `sink`. PARLERIN_E_NO_VOICE, before any sink call, when the voice is not
// installed; PARLERIN_STOPPED when the sink asked to stop.
int SpeakWithEngine(const std::string& voice, const char* text,
                    EngineSink& sink);

// PARLERIN_OK when the engine loads and `voice` is installed.
int CheckEngineVoice(const std::string& voice);

// True for names the engine may be asked for: letters, digits, '-', '_'
// and '+', 1 to 64 of them (never a path), and not an MBROLA voice
// ("mb-..."), which would need an outside program.
bool IsPlainVoiceName(const std::string& voice);

}  // namespace bw::parlerin
