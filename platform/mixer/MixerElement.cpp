#include "platform/mixer/MixerElement.h"

namespace bw {

std::string ElementFullName(const MixerElement& element) {
  if (element.index == 0) return element.name;
  return element.name + " " + std::to_string(element.index);
}

}  // namespace bw
