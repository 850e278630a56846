#include "audio/ReadbackText.h"

namespace bw {

std::string ReadbackText(std::string_view number) {
  std::string text;
  for (size_t i = 0; i < number.size(); ++i) {
    const char c = number[i];
    if (c < '0' || c > '9') continue;
    if (i != 0) text += ' ';
    text += c;
    if (i + 1 == number.size() || (number.size() == 7 && i == 2)) text += '.';
  }
  return text;
}

}  // namespace bw
