// ParlerinLibrary: the speech library libparlerin.so, loaded with dlopen
// for as long as the object lives, and the functions found in it. A
// function the library does not export stays null.
//
// Where it is looked for (DefaultPath): beside the running program first
// (the build and an installation put it there), else by its bare file
// name, which leaves the search to the dynamic loader (LD_LIBRARY_PATH,
// the program's run path, the system's library folders).
//
// Threads: any thread; one owner at a time.
#pragma once

#include <memory>
#include <string>

#include "platform/Result.h"
#include "speechlib/Parlerin.h"

namespace bw {

class ParlerinLibrary {
 public:
  // Loads `path` (a file name or a path). kSpeechLibraryMissing (%1 the
  // path, %2 the loader's reason) when it cannot be loaded.
  static Result<ParlerinLibrary> Load(const std::string& path);
  static std::string DefaultPath();

  ParlerinLibrary(ParlerinLibrary&& other) noexcept;
  ParlerinLibrary& operator=(ParlerinLibrary&& other) noexcept;
  ParlerinLibrary(const ParlerinLibrary&) = delete;
  ParlerinLibrary& operator=(const ParlerinLibrary&) = delete;
  ~ParlerinLibrary() = default;  // unloads

  ParlerinSetCallbackAndFormatFn set_callback_and_format = nullptr;
  ParlerinTalkCreateFn talk_create = nullptr;
  ParlerinTalkReleaseFn talk_release = nullptr;
  ParlerinTalkSetVoiceFn talk_set_voice = nullptr;
  ParlerinTalkSayFn talk_say = nullptr;
  ParlerinVoiceAvailableFn voice_available = nullptr;

 private:
  struct Unload {
    void operator()(void* handle) const;
  };
  explicit ParlerinLibrary(void* handle);
  std::unique_ptr<void, Unload> handle_;
};

}  // namespace bw
