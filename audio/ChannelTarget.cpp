#include "audio/ChannelTarget.h"

#include "audio/OutputMixer.h"

namespace bw {

int MixerChannel::Write(const std::byte* data, int length, bool end_of_stream,
                        bool notify) {
  return mixer_.Write(channel_, false, data, length, end_of_stream, notify);
}

void MixerChannel::Reset() { mixer_.ResetChannel(channel_); }

}  // namespace bw
