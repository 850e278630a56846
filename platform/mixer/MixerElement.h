// MixerElement: what one simple element of an ALSA mixer holds, as a
// snapshot: its volumes and switches on the playback and capture sides
// (each with its own range and one value per channel) and, for an
// enumerated element, its item names and the item chosen per channel.
//
// Channels are ALSA's channel numbers (0 front left, 1 front right, ...;
// a mono element has channel 0 only). A side that the element lacks has
// no channels and no values.
#pragma once

#include <string>
#include <vector>

namespace bw {

struct MixerRange {
  long min = 0;
  long max = 0;
};

struct MixerSideValues {
  bool has_volume = false;
  bool has_switch = false;
  MixerRange range;
  std::vector<int> channels;    // the element's channels on this side
  std::vector<long> volume;     // one per channel, when has_volume
  std::vector<bool> switch_on;  // one per channel, when has_switch (on = heard)
  // The element's switch belongs to an exclusive group of the card: turning
  // it on turns the others of the group off (capture side; -1: none).
  int exclusive_group = -1;
};

struct MixerElement {
  std::string name;    // ALSA's name, e.g. "Master", "Mic", "Input Source"
  unsigned index = 0;  // ALSA's index among elements of the same name
  MixerSideValues playback;
  MixerSideValues capture;
  // Enumerated elements ("Input Source", "Capture Source"): the items and
  // the chosen item per channel. capture_enum says the element chooses what
  // is recorded.
  std::vector<std::string> items;
  std::vector<unsigned> item_chosen;  // one per channel
  std::vector<int> item_channels;
  bool capture_enum = false;

  bool IsEnumerated() const { return !items.empty(); }
};

// The name, and " N" for an index above 0 ("Mic", "Mic 1").
std::string ElementFullName(const MixerElement& element);

}  // namespace bw
