// The demonstration recording (resources/demo/demo.wav, made by
// make-demo.sh there), compiled into the station: the RIFF/WAVE file as
// it is. Empty when the build found no recording.
#pragma once

#include <cstddef>
#include <span>

namespace bw {

std::span<const std::byte> DemoRecordingWave();

}  // namespace bw
