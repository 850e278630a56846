#include "controller/SoundCardReceiverLine.h"

namespace bw {

void SoundCardReceiverLine::SetLineLevel(int volume_percent, bool muted) {
  if (!line_.Exists()) return;
  // A card unplugged meanwhile leaves nothing to set; the station goes on.
  (void)mixer_.SetLineLevel(line_.mixer, line_.line, volume_percent, muted);
}

}  // namespace bw
