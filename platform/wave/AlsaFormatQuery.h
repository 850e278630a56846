// The format query of the wave services: whether an ALSA device would
// record (or play) a format, without keeping it open.
//
// Threads: any; the device is opened and closed within the call, so a
// device in use elsewhere answers false.
#pragma once

#include <string>

#include "platform/wave/WaveDeviceList.h"
#include "platform/wave/WaveFormat.h"

namespace bw {

// True when the ALSA device `pcm` opens for `direction` and accepts
// `format` (with `allow_mapping`: at a nearby rate, as Open would take it).
bool AlsaAcceptsFormat(const std::string& pcm, WaveDirection direction,
                       const WaveFormat& format, bool allow_mapping);

}  // namespace bw
