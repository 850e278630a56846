// TableMixerBackend: sound cards made of tables of elements, for tests of
// the mixer operations on layouts that the test machine has no card for.
// Writes change the tables as ALSA would change the card: a volume is
// clamped to its range, turning on a switch of an exclusive capture group
// turns the group's other switches off. Every write is also noted in
// Writes() ("card/element/what"), so a test can see what was touched and
// how often.
//
// Threads: one at a time.
#pragma once

#include <string>
#include <vector>

#include "platform/mixer/MixerBackend.h"

namespace bw {

struct TableCard {
  MixerCard card;
  std::vector<MixerElement> elements;
  bool unavailable = false;  // ReadElements and writes fail, as a card gone
};

class TableMixerBackend final : public MixerBackend {
 public:
  explicit TableMixerBackend(std::vector<TableCard> cards)
      : cards_(std::move(cards)) {}

  std::vector<MixerCard> Cards() override;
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

  // The element as it is now; REQUIRES: it exists.
  MixerElement& Element(int mixer, const std::string& name, unsigned index = 0);
  std::vector<TableCard>& Tables() { return cards_; }
  const std::vector<std::string>& Writes() const { return writes_; }
  // How often ReadElements was asked, all cards together.
  int Reads() const { return reads_; }
  void ClearWrites() { writes_.clear(); }

 private:
  Result<MixerElement*> Find(int mixer, const std::string& name,
                             unsigned index);

  std::vector<TableCard> cards_;
  std::vector<std::string> writes_;
  int reads_ = 0;
};

// Elements of a side: a stereo or mono volume over [min, max] at `value`,
// with a switch that is on.
MixerSideValues VolumeSide(long min, long max, long value, int channels = 2,
                           bool with_switch = true);
MixerSideValues SwitchSide(bool on, int channels = 1);

// Common layouts, as ALSA shows them.
// A CM108/CM119 USB adaptor of the kind used on repeaters: "Speaker"
// playback, "Mic" playback (the monitor path) and capture, "Auto Gain
// Control".
TableCard Cm108Card(std::string id = "Device", int number = 1);
// An onboard HD-Audio codec: "Master", "Headphone", "PCM", "Line" and
// "Mic" playback, "Capture" with "Input Source" (Mic, Line, Front Mic).
TableCard HdaCard(std::string id = "PCH", int number = 0);
// An older codec whose recording source is chosen by capture switches of
// one exclusive group: "Master", "PCM", "Line", "Mic", "CD".
TableCard Ac97Card(std::string id = "ICH5", int number = 2);
// PulseAudio or PipeWire through ALSA: "Master" and "Capture", 0..65536.
TableCard PulseCard(std::string control = "pulse");

}  // namespace bw
