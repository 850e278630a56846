#include "speech/ParlerinLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <utility>

namespace bw {

namespace {
template <typename Fn>
Fn Find(void* handle, const char* name) {
  return reinterpret_cast<Fn>(dlsym(handle, name));
}
}  // namespace

Result<ParlerinLibrary> ParlerinLibrary::Load(const std::string& path) {
  // RTLD_NOW resolves the library's undefined functions here, so an unresolved one fails the load
  // and not a later call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears its message when read, so one call is kept and tested for null.
    const char* why = dlerror();
    return Status::Failure("kSpeechLibraryMissing", path, why ? why : "");
  }
  return ParlerinLibrary(handle);
}

std::string ParlerinLibrary::DefaultPath() {
  char self[PATH_MAX];
  // readlink adds no terminator; the string is built from the returned length n.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    const std::filesystem::path beside =
        std::filesystem::path(std::string(self, static_cast<size_t>(n)))
            .parent_path() /
        PARLERIN_LIBRARY_FILE;
    // With an error code the check does not throw; a failed lookup counts as no file.
    std::error_code error;
    if (std::filesystem::is_regular_file(beside, error)) return beside.string();
  }
  return PARLERIN_LIBRARY_FILE;
}

ParlerinLibrary::ParlerinLibrary(void* handle) : handle_(handle) {
  set_callback_and_format =
      Find<ParlerinSetCallbackAndFormatFn>(handle, "SetCallbackAndFormat");
  talk_create = Find<ParlerinTalkCreateFn>(handle, "ParlerinTalkCreate");
  talk_release = Find<ParlerinTalkReleaseFn>(handle, "ParlerinTalkRelease");
  talk_set_voice = Find<ParlerinTalkSetVoiceFn>(handle, "ParlerinTalkSetVoice");
  talk_say = Find<ParlerinTalkSayFn>(handle, "ParlerinTalkSay");
  voice_available =
      Find<ParlerinVoiceAvailableFn>(handle, "ParlerinVoiceAvailable");
}

// The member initializers have set handle_ to null, so the assignment finds nothing to close.
ParlerinLibrary::ParlerinLibrary(ParlerinLibrary&& other) noexcept {
  *this = std::move(other);
}

ParlerinLibrary& ParlerinLibrary::operator=(ParlerinLibrary&& other) noexcept {
  if (this != &other) {
    handle_ = std::move(other.handle_);
    set_callback_and_format =
        std::exchange(other.set_callback_and_format, nullptr);
    talk_create = std::exchange(other.talk_create, nullptr);
    talk_release = std::exchange(other.talk_release, nullptr);
    talk_set_voice = std::exchange(other.talk_set_voice, nullptr);
    talk_say = std::exchange(other.talk_say, nullptr);
    voice_available = std::exchange(other.voice_available, nullptr);
  }
  return *this;
}

void ParlerinLibrary::Unload::operator()(void* handle) const {
  dlclose(handle);
}

}  // namespace bw
