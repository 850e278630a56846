// Fuzz target (libFuzzer): any bytes, saved once as a .wav and once as a
// .mp3 file, go through the announcement player as the station plays
// them. Whatever the bytes, playback must end on its own with exactly one
// end mark, and the player must not crash, leak or read out of bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/ChannelCapture.h"
#include "audio/SoundFilePlayer.h"
#include "platform/VirtualTimeLoop.h"

namespace bw {

namespace {
std::string TempBase() {
  return (std::filesystem::temp_directory_path() /
          ("bw-fuzz-player-" + std::to_string(::getpid())))
      .string();
}
}  // namespace

}  // namespace bw

using namespace bw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string base = TempBase();
  for (const char* extension : {".wav", ".mp3"}) {
    const std::string path = base + extension;
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(data),
                static_cast<std::streamsize>(size));
    }
    VirtualTimeLoop loop;
    ChannelCapture capture;
    SoundFilePlayer player(loop, 11025);
    if (player.Play(path, &capture, true) != 0) std::abort();
    loop.Settle();  // the capture is never full: the worker runs to its end
    if (player.IsPlaying() || capture.EndMarks() != 1) std::abort();
    player.Stop();
    std::filesystem::remove(path);
  }
  return 0;
}
