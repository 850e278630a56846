#include "platform/mixer/testing/TableMixerBackend.h"

#include <algorithm>
#include <cassert>

namespace bw {

namespace {

std::vector<int> Channels(int count) {
  std::vector<int> channels(static_cast<size_t>(count));
  for (int c = 0; c < count; ++c) channels[static_cast<size_t>(c)] = c;
  return channels;
}

MixerSideValues& SideOf(MixerElement& element, MixerSide side) {
  return side == MixerSide::kPlayback ? element.playback : element.capture;
}

int Slot(const std::vector<int>& channels, int channel) {
  const auto it = std::find(channels.begin(), channels.end(), channel);
  return it == channels.end() ? -1 : static_cast<int>(it - channels.begin());
}

const char* SideName(MixerSide side) {
  return side == MixerSide::kPlayback ? "playback" : "capture";
}

}  // namespace

MixerSideValues VolumeSide(long min, long max, long value, int channels,
                           bool with_switch) {
  MixerSideValues side;
  side.has_volume = true;
  side.range = {min, max};
  side.channels = Channels(channels);
  side.volume.assign(static_cast<size_t>(channels), value);
  side.has_switch = with_switch;
  if (with_switch) side.switch_on.assign(static_cast<size_t>(channels), true);
  return side;
}

MixerSideValues SwitchSide(bool on, int channels) {
  MixerSideValues side;
  side.has_switch = true;
  side.channels = Channels(channels);
  side.switch_on.assign(static_cast<size_t>(channels), on);
  return side;
}

std::vector<MixerCard> TableMixerBackend::Cards() {
  std::vector<MixerCard> cards;
  for (const TableCard& t : cards_) cards.push_back(t.card);
  return cards;
}

Result<std::vector<MixerElement>> TableMixerBackend::ReadElements(int mixer) {
  ++reads_;
  if (mixer < 0 || mixer >= static_cast<int>(cards_.size()) ||
      cards_[static_cast<size_t>(mixer)].unavailable) {
    return Status::Failure("kMixerUnavailable", std::to_string(mixer));
  }
  return cards_[static_cast<size_t>(mixer)].elements;
}

Result<MixerElement*> TableMixerBackend::Find(int mixer,
                                              const std::string& name,
                                              unsigned index) {
  if (mixer < 0 || mixer >= static_cast<int>(cards_.size()) ||
      cards_[static_cast<size_t>(mixer)].unavailable) {
    return Status::Failure("kMixerUnavailable", std::to_string(mixer));
  }
  for (MixerElement& e : cards_[static_cast<size_t>(mixer)].elements) {
    if (e.name == name && e.index == index) return &e;
  }
  return Status::Failure("kMixerElementMissing", name);
}

MixerElement& TableMixerBackend::Element(int mixer, const std::string& name,
                                         unsigned index) {
  Result<MixerElement*> found = Find(mixer, name, index);
  assert(found.IsOk());
  return **found;
}

Status TableMixerBackend::WriteVolume(int mixer, const std::string& name,
                                      unsigned index, MixerSide side,
                                      const std::vector<int>& channels,
                                      const std::vector<long>& values) {
  Result<MixerElement*> found = Find(mixer, name, index);
  if (!found.IsOk()) return found.Error();
  MixerSideValues& s = SideOf(**found, side);
  if (!s.has_volume) return Status::Failure("kMixerElementMissing", name);
  for (size_t i = 0; i < channels.size() && i < values.size(); ++i) {
    const int slot = Slot(s.channels, channels[i]);
    if (slot < 0) continue;
    s.volume[static_cast<size_t>(slot)] =
        std::clamp(values[i], s.range.min, s.range.max);
  }
  writes_.push_back(cards_[static_cast<size_t>(mixer)].card.id + "/" + name +
                    "/" + SideName(side) + " volume");
  return Status::Ok();
}

Status TableMixerBackend::WriteSwitch(int mixer, const std::string& name,
                                      unsigned index, MixerSide side,
                                      const std::vector<int>& channels,
                                      const std::vector<bool>& on) {
  Result<MixerElement*> found = Find(mixer, name, index);
  if (!found.IsOk()) return found.Error();
  MixerElement& element = **found;
  MixerSideValues& s = SideOf(element, side);
  if (!s.has_switch) return Status::Failure("kMixerElementMissing", name);
  bool turned_on = false;
  for (size_t i = 0; i < channels.size() && i < on.size(); ++i) {
    const int slot = Slot(s.channels, channels[i]);
    if (slot < 0) continue;
    s.switch_on[static_cast<size_t>(slot)] = on[i];
    turned_on = turned_on || on[i];
  }
  if (turned_on && side == MixerSide::kCapture && s.exclusive_group >= 0) {
    for (MixerElement& other : cards_[static_cast<size_t>(mixer)].elements) {
      if (&other == &element ||
          other.capture.exclusive_group != s.exclusive_group) {
        continue;
      }
      std::fill(other.capture.switch_on.begin(), other.capture.switch_on.end(),
                false);
    }
  }
  writes_.push_back(cards_[static_cast<size_t>(mixer)].card.id + "/" + name +
                    "/" + SideName(side) + " switch");
  return Status::Ok();
}

Status TableMixerBackend::WriteItem(int mixer, const std::string& name,
                                    unsigned index,
                                    const std::vector<int>& channels,
                                    const std::vector<unsigned>& items) {
  Result<MixerElement*> found = Find(mixer, name, index);
  if (!found.IsOk()) return found.Error();
  MixerElement& e = **found;
  if (!e.IsEnumerated()) return Status::Failure("kMixerElementMissing", name);
  for (size_t i = 0; i < channels.size() && i < items.size(); ++i) {
    const int slot = Slot(e.item_channels, channels[i]);
    if (slot < 0 || items[i] >= e.items.size()) continue;
    e.item_chosen[static_cast<size_t>(slot)] = items[i];
  }
  writes_.push_back(cards_[static_cast<size_t>(mixer)].card.id + "/" + name +
                    "/item");
  return Status::Ok();
}

namespace {

MixerElement Named(std::string name) {
  MixerElement e;
  e.name = std::move(name);
  return e;
}

MixerCard Card(std::string id, int number, std::string name) {
  MixerCard card;
  card.id = id;
  card.control = "hw:" + std::to_string(number);
  card.name = std::move(name);
  card.number = number;
  card.aliases = {id, std::to_string(number)};
  return card;
}

}  // namespace

TableCard Cm108Card(std::string id, int number) {
  TableCard t{Card(id, number, "USB Audio Device"), {}, false};
  MixerElement speaker = Named("Speaker");
  speaker.playback = VolumeSide(0, 151, 100, 2);
  MixerElement mic = Named("Mic");
  mic.playback = VolumeSide(0, 127, 60, 1);
  mic.capture = VolumeSide(0, 16, 10, 1);
  MixerElement agc = Named("Auto Gain Control");
  agc.playback = SwitchSide(true);
  t.elements = {speaker, mic, agc};
  return t;
}

TableCard HdaCard(std::string id, int number) {
  TableCard t{Card(id, number, "HDA Intel PCH"), {}, false};
  MixerElement master = Named("Master");
  master.playback = VolumeSide(0, 87, 60, 1);
  MixerElement headphone = Named("Headphone");
  headphone.playback = VolumeSide(0, 87, 87, 2);
  MixerElement pcm = Named("PCM");
  pcm.playback = VolumeSide(0, 255, 200, 2, false);
  MixerElement line = Named("Line");
  line.playback = VolumeSide(0, 31, 10, 2);
  MixerElement mic = Named("Mic");
  mic.playback = VolumeSide(0, 31, 0, 2);
  MixerElement capture = Named("Capture");
  capture.capture = VolumeSide(0, 65535, 30000, 2);
  MixerElement source = Named("Input Source");
  source.items = {"Mic", "Line", "Front Mic"};
  source.item_channels = {0};
  source.item_chosen = {0};
  source.capture_enum = true;
  t.elements = {master, headphone, pcm, line, mic, capture, source};
  return t;
}

TableCard Ac97Card(std::string id, int number) {
  TableCard t{Card(id, number, "Intel ICH5"), {}, false};
  MixerElement master = Named("Master");
  master.playback = VolumeSide(0, 31, 20, 2);
  MixerElement pcm = Named("PCM");
  pcm.playback = VolumeSide(0, 31, 20, 2);
  t.elements = {master, pcm};
  const char* inputs[] = {"Line", "Mic", "CD"};
  for (const char* name : inputs) {
    MixerElement e = Named(name);
    e.playback = VolumeSide(0, 31, 8, 2);
    e.capture = SwitchSide(std::string(name) == "Mic", 2);
    e.capture.exclusive_group = 1;
    t.elements.push_back(e);
  }
  MixerElement capture = Named("Capture");
  capture.capture = VolumeSide(0, 15, 8, 2);
  t.elements.push_back(capture);
  return t;
}

TableCard PulseCard(std::string control) {
  MixerCard card;
  card.id = control;
  card.control = control;
  card.name = "PulseAudio";
  card.aliases = {control};
  TableCard t{card, {}, false};
  MixerElement master = Named("Master");
  master.playback = VolumeSide(0, 65536, 65536, 2);
  MixerElement capture = Named("Capture");
  capture.capture = VolumeSide(0, 65536, 65536, 2);
  t.elements = {master, capture};
  return t;
}

}  // namespace bw
