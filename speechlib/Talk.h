// Talk: the library's one object, at the same time something that speaks
// a text (Say) and the output stream the speech is written through (Write,
// Seek, GetFormat). Results are the PARLERIN_... codes of Parlerin.h.
//
// Threads: any thread; Say runs once at a time per Talk (another Say gets
// PARLERIN_E_BUSY), Write, Seek and GetFormat may run beside it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "speechlib/Parlerin.h"

namespace bw::parlerin {

class Talk {
 public:
  Talk() = default;
  Talk(const Talk&) = delete;
  Talk& operator=(const Talk&) = delete;

  // Empty selects the default voice. See ParlerinTalkSetVoice.
  int SetVoice(const std::string& voice);
  int Say(const char* text);

  int Write(const void* data, uint32_t count, uint32_t* written);
  int Seek(int64_t move, int32_t origin, uint64_t* new_position);
  int GetFormat(ParlerinWaveFormat* format) const;

  // Adds `bytes` to the stream position (what Say's audio does).
  void Advance(uint64_t bytes);

  // The voice used when none is chosen: $PARLERIN_VOICE, else "en-us".
  static std::string DefaultVoice();

 private:
  std::string Voice() const;

  mutable std::mutex mutex_;
  uint64_t position_ = 0;  // guarded by mutex_
  std::string voice_;      // guarded by mutex_; empty: the default
  std::atomic<bool> saying_{false};
};

}  // namespace bw::parlerin
