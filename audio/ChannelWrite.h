// WriteToChannel: the write loop every sound source shares. The samples go
// into the channel whole; a full channel (Write returns 0) means waiting
// 50 ms of loop time and trying again with the rest.
//
// `notify` marks the block as a natural pause. The mark travels with the
// first Write of the block only, so a block that meets a full channel is
// still reported once.
//
// Returns false when `stop` was requested during a wait: the channel has
// then been reset (what was queued in it is dropped). A negative Write
// result abandons the rest of the block and counts as delivered (true).
// Threads: the source's own thread, started with loop.StartThread.
#pragma once

#include <cstdint>
#include <span>
#include <stop_token>

namespace bw {

class ChannelTarget;
class MessageLoop;

inline constexpr uint32_t kChannelFullRetryMs = 50;

bool WriteToChannel(ChannelTarget& target, MessageLoop& loop,
                    std::stop_token stop, std::span<const int16_t> samples,
                    bool notify);

}  // namespace bw
