// What a WAV file can hold: its RIFF and data chunk sizes are 32-bit, so a
// writer must stop before its data passes this many bytes.
#pragma once

#include <cstdint>

namespace bw {

// The most sample bytes a WAV file's 32-bit sizes can describe.
inline constexpr uint64_t kMaxWavDataBytes = (0xFFFFFFFFull - 36) & ~1ull;

}  // namespace bw
