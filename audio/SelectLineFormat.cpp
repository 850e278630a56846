#include "audio/SelectLineFormat.h"

#include <array>

namespace bw {

std::span<const WaveFormat> LineFormats() {
  static const std::array<WaveFormat, 2> kFormats = {WaveFormat::Pcm(8000),
                                                     WaveFormat::Pcm(7200)};
  return kFormats;
}

std::optional<WaveFormat> SelectLineFormat(const WaveFormatQuery& accepts) {
  for (const bool allow_mapping : {false, true}) {
    for (const WaveFormat& format : LineFormats()) {
      if (accepts(format, allow_mapping)) return format;
    }
  }
  return std::nullopt;
}

}  // namespace bw
