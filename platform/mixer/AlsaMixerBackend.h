// AlsaMixerBackend: the mixers of this machine's sound cards through ALSA's
// simple mixer interface (snd_mixer_selem_*).
//
// Cards are ALSA's cards in number order ("hw:0", "hw:1", ...), then the
// plugin control devices "default", "pulse" and "pipewire" where they open
// and are not a card's own (a "default" that is card 0 becomes an alias of
// card 0; "default" and "pulse" reaching the same sound server are one
// entry). The list is read once, at construction.
//
// Each read or write opens the card's mixer, does its work and closes it
// again, so the owner's own mixer programs see every change at once and a
// card that is unplugged fails cleanly (kMixerUnavailable).
//
// Threads: one at a time; each call takes a few milliseconds (a sound
// server's plugin answers over its socket).
#pragma once

#include <string>
#include <vector>

#include "platform/mixer/MixerBackend.h"

namespace bw {

class AlsaMixerBackend final : public MixerBackend {
 public:
  AlsaMixerBackend();
  // Only the control devices named (e.g. {"pulse"}), for tests and tools
  // that must not touch the machine's cards.
  explicit AlsaMixerBackend(const std::vector<std::string>& controls);

  std::vector<MixerCard> Cards() override { return cards_; }
  Result<std::vector<MixerElement>> ReadElements(int mixer) override;
  Status WriteVolume(int mixer, const std::string& name, unsigned index,
                     MixerSide side, const std::vector<int>& channels,
                     const std::vector<long>& values) override;
  Status WriteSwitch(int mixer, const std::string& name, unsigned index,
                     MixerSide side, const std::vector<int>& channels,
                     const std::vector<bool>& on) override;
  Status WriteItem(int mixer, const std::string& name, unsigned index,
                   const std::vector<int>& channels,
                   const std::vector<unsigned>& items) override;

 private:
  void AddControl(const std::string& control);

  std::vector<MixerCard> cards_;
};

}  // namespace bw
