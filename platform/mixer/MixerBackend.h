// MixerBackend: the sound cards' mixers as ALSA shows them, one card (or
// plugin control device) at a time, element by element. The station's
// mixer operations (HardwareMixer, LineLevels) are written against this;
// AlsaMixerBackend is the real one; testing/TableMixerBackend, a table of
// elements, stands in for cards in tests.
//
// A card is named three ways: its number here (the mixer id, 0 .. count-1,
// in the order of ALSA's card numbers, then the plugin devices), its
// control device name to open ("hw:0", "pulse"), and its stable id (ALSA's
// card id such as "PCH" or "Device"; a plugin's own name), which is what
// files keep, since card numbers change from one boot to the next.
//
// Threads: one thread at a time per backend object.
#pragma once

#include <string>
#include <vector>

#include "platform/Result.h"
#include "platform/Status.h"
#include "platform/mixer/MixerElement.h"

namespace bw {

struct MixerCard {
  std::string id;       // stable: ALSA's card id, or the plugin's name
  std::string control;  // the control device: "hw:0", "default", "pulse"
  std::string name;     // what the owner sees: "USB Audio Device"
  int number = -1;      // ALSA's card number; -1 for a plugin device
  // The names PCM devices use for this card: its id, its number, and the
  // plugin names ("default", "pulse") that reach it.
  std::vector<std::string> aliases;
};

enum class MixerSide { kPlayback, kCapture };

class MixerBackend {
 public:
  virtual ~MixerBackend() = default;

  virtual std::vector<MixerCard> Cards() = 0;
  // Every simple element of card `mixer`, with its values read now.
  // Fails when the card's mixer cannot be opened (kMixerUnavailable).
  virtual Result<std::vector<MixerElement>> ReadElements(int mixer) = 0;
  // Each write names the element by name and index and sets the channels
  // given (values pairs up with channels); a channel the element lacks is
  // skipped. Failures: kMixerUnavailable, kMixerElementMissing.
  virtual Status WriteVolume(int mixer, const std::string& name, unsigned index,
                             MixerSide side, const std::vector<int>& channels,
                             const std::vector<long>& values) = 0;
  virtual Status WriteSwitch(int mixer, const std::string& name, unsigned index,
                             MixerSide side, const std::vector<int>& channels,
                             const std::vector<bool>& on) = 0;
  virtual Status WriteItem(int mixer, const std::string& name, unsigned index,
                           const std::vector<int>& channels,
                           const std::vector<unsigned>& items) = 0;
};

}  // namespace bw
