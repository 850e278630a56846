#include "audio/PauseGate.h"

#include "audio/ChannelWrite.h"
#include "platform/MessageLoop.h"

namespace bw {

bool PauseGate::Hold(MessageLoop& loop, std::stop_token stop) const {
  while (paused_) {
    if (!loop.WaitFor(stop, kChannelFullRetryMs)) return false;
  }
  return !stop.stop_requested();
}

}  // namespace bw
