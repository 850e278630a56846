// MixerBufferId: the user value that an OutputMixer gives each buffer it
// sends to its device, and that comes back with the buffer's MM_WOM_DONE:
// the mixer's id times 65536 plus the buffer's index. Whoever routes
// MM_WOM_DONE to a mixer, and the mixer itself, decode it here.
#pragma once

#include <cstdint>

namespace bw {

struct MixerBufferId {
  int mixer = 0;
  int index = 0;  // 0..65535

  static constexpr MixerBufferId Of(intptr_t user) {
    return {static_cast<int>(user / 65536), static_cast<int>(user % 65536)};
  }
  constexpr intptr_t User() const {
    return static_cast<intptr_t>(mixer) * 65536 + index;
  }
};

}  // namespace bw
