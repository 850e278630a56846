#include "controller/SimplexStore.h"

namespace bw {

bool SimplexStore::Append(std::span<const std::byte> block) {
  if (recorded_ + block.size() > limit_) return false;
  queue_.Append(block);
  recorded_ += block.size();
  return true;
}

void SimplexStore::Start(OutputMixer& mixer, int channel) {
  recorded_ = 0;
  queue_.Start(mixer, channel);
}

void SimplexStore::Clear() {
  recorded_ = 0;
  queue_.Clear();
}

}  // namespace bw
