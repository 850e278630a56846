// The wave format to open a telephone line's audio device with: the first
// format of a short list of voice formats that the device accepts.
//
// The list is tried twice, first asking the device for each format as it
// is, then, when none was accepted, again allowing format mapping. The
// list holds the PCM voice formats, 16-bit mono at 8000 Hz and then at
// 7200 Hz; voice modems' ADPCM formats are not in it, since the wave
// devices here record and play PCM only.
//
// Threads: any; `accepts` is called on the caller's thread.
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "platform/wave/WaveFormat.h"

namespace bw {

// Whether the device accepts `format` (with `allow_mapping`: at a rate it
// converts to). AlsaAcceptsFormat, bound to a device, is one.
using WaveFormatQuery =
    std::function<bool(const WaveFormat& format, bool allow_mapping)>;

// The formats tried, in order.
std::span<const WaveFormat> LineFormats();

// The first accepted format, or nothing when the device takes none of them
// in either pass.
std::optional<WaveFormat> SelectLineFormat(const WaveFormatQuery& accepts);

}  // namespace bw
