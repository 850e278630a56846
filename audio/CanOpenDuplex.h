// CanOpenDuplex: whether an input device and an output device open at the
// same time (each with rate mapping allowed, both closed again at once),
// as the autopatch asks before it takes a call on them.
//
// Devices are numbers of the capture and playback lists. `format` null
// means the station's block format, 16-bit mono at `sample_rate`.
// Threads: one at a time per tester.
#pragma once

#include <vector>

#include "audio/SoundDeviceTester.h"
#include "platform/wave/WaveDeviceList.h"

namespace bw {

// False also for a number that is not in its list.
bool CanOpenDuplex(SoundDeviceTester& tester, int input_device,
                   int output_device, const std::vector<WaveDeviceInfo>& inputs,
                   const std::vector<WaveDeviceInfo>& outputs,
                   const WaveFormat* format, int sample_rate);

}  // namespace bw
