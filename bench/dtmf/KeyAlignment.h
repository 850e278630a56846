// Scores the keys a decoder heard against the keys that were sent, by the
// alignment with the fewest edits (some decoders report keys without
// times). A key heard in place of another counts as one missed key and
// one false key; a key heard where none was sent is a false key.
#pragma once

#include <array>
#include <string_view>

namespace bw {

inline constexpr std::string_view kDtmfKeys = "123A456B789C*0#D";

struct KeyScore {
  int sent = 0;
  int found = 0;
  int false_keys = 0;
  std::array<int, 16> sent_by_key{};  // in the order of kDtmfKeys
  std::array<int, 16> found_by_key{};
  KeyScore& operator+=(const KeyScore& o) {
    sent += o.sent;
    found += o.found;
    false_keys += o.false_keys;
    for (size_t k = 0; k < 16; ++k) {
      sent_by_key[k] += o.sent_by_key[k];
      found_by_key[k] += o.found_by_key[k];
    }
    return *this;
  }
};

KeyScore ScoreKeys(std::string_view sent, std::string_view heard);

}  // namespace bw
