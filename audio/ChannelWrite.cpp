#include "audio/ChannelWrite.h"

#include <cstddef>

#include "audio/ChannelTarget.h"
#include "platform/MessageLoop.h"

namespace bw {

bool WriteToChannel(ChannelTarget& target, MessageLoop& loop,
                    std::stop_token stop, std::span<const int16_t> samples,
                    bool notify) {
  const auto* data = reinterpret_cast<const std::byte*>(samples.data());
  size_t left = samples.size_bytes();
  while (left > 0) {
    // Write takes an int, so larger blocks go in pieces.
    const int length = static_cast<int>(std::min<size_t>(left, 1 << 30));
    const int taken = target.Write(data, length, false, notify);
    notify = false;
    if (taken < 0) return true;
    if (taken > 0) {
      data += taken;
      left -= static_cast<size_t>(taken);
      continue;
    }
    // Stop is checked only when the channel is full.
    if (stop.stop_requested() || !loop.WaitFor(stop, kChannelFullRetryMs)) {
      target.Reset();
      return false;
    }
  }
  return true;
}

}  // namespace bw
