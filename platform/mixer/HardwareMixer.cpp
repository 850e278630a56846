#include "platform/mixer/HardwareMixer.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <tuple>

namespace bw {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The card named in a PCM's arguments: "CARD=Device,DEV=0" or "1,0".
std::string CardToken(std::string_view args) {
  const size_t card = args.find("CARD=");
  if (card != std::string_view::npos) args = args.substr(card + 5);
  return std::string(args.substr(0, args.find(',')));
}

const MixerSideValues& SideOf(const MixerElement& e, MixerSide side) {
  return side == MixerSide::kPlayback ? e.playback : e.capture;
}

}  // namespace

HardwareMixer::HardwareMixer(MixerBackend& backend)
    : backend_(backend), cards_(backend.Cards()) {}

Result<MixerDevice> HardwareMixer::Device(int mixer) {
  Result<std::vector<MixerElement>> elements = backend_.ReadElements(mixer);
  if (!elements.IsOk()) return elements.Error();
  return BuildMixerDevice(cards_[static_cast<size_t>(mixer)].name,
                          std::move(*elements));
}

Result<MixerDevice> HardwareMixer::Layout(int mixer) {
  if (batch_depth_ == 0) return Device(mixer);
  const auto kept = layouts_.find(mixer);
  if (kept != layouts_.end()) return kept->second;
  Result<MixerDevice> device = Device(mixer);
  if (device.IsOk()) layouts_.emplace(mixer, *device);
  return device;
}

int HardwareMixer::MixerIdForPcm(std::string_view pcm) const {
  const size_t colon = pcm.find(':');
  const std::string whole(pcm.substr(0, colon));
  std::string token = whole;
  if (colon != std::string_view::npos) token = CardToken(pcm.substr(colon + 1));
  for (size_t i = 0; i < cards_.size(); ++i) {
    const auto& aliases = cards_[i].aliases;
    if (std::find(aliases.begin(), aliases.end(), token) != aliases.end())
      return static_cast<int>(i);
  }
  if (colon == std::string_view::npos && whole == "sysdefault") {
    for (size_t i = 0; i < cards_.size(); ++i) {
      if (cards_[i].number == 0) return static_cast<int>(i);
    }
  }
  return -1;
}

int HardwareMixer::MixerIdForInput(
    int device, const std::vector<WaveDeviceInfo>& inputs) const {
  if (device < 0 || device >= static_cast<int>(inputs.size())) return -1;
  return MixerIdForPcm(inputs[static_cast<size_t>(device)].pcm);
}

int HardwareMixer::MixerIdForOutput(
    int device, const std::vector<WaveDeviceInfo>& outputs) const {
  return MixerIdForInput(device, outputs);
}

MixerLineRef HardwareMixer::RecordingLine(int mixer, int n) {
  Result<MixerDevice> device = Layout(mixer);
  if (!device.IsOk()) return {};
  const MixerDestination* in = device->FindDestination(kDestWaveIn);
  if (!in || n < 0 || n >= static_cast<int>(in->sources.size())) return {};
  const MixerLine& line = in->sources[static_cast<size_t>(n)];
  return {line.name, line.id};
}

namespace {

struct OutputKindName {
  uint32_t kind;
  const char* name;
};
constexpr OutputKindName kOutputKinds[] = {{kDestLineOut, "Line Out"},
                                           {kDestMonitor, "Monitor"},
                                           {kDestSpeakers, "Speakers"},
                                           {kDestHeadphones, "Headphones"}};

std::vector<MixerLineRef> PresentOutputs(const MixerDevice& device) {
  std::vector<MixerLineRef> present;
  for (const OutputKindName& k : kOutputKinds) {
    const MixerDestination* d = device.FindDestination(k.kind);
    if (d && !d->sources.empty()) present.push_back({k.name, d->id});
  }
  return present;
}

}  // namespace

MixerLineRef HardwareMixer::OutputLine(int mixer, int n) {
  Result<MixerDevice> device = Layout(mixer);
  if (!device.IsOk()) return {};
  const std::vector<MixerLineRef> present = PresentOutputs(*device);
  if (n < 0 || n >= static_cast<int>(present.size())) return {};
  return present[static_cast<size_t>(n)];
}

int HardwareMixer::OutputLineCount(int mixer) {
  Result<MixerDevice> device = Layout(mixer);
  return device.IsOk() ? static_cast<int>(PresentOutputs(*device).size()) : 0;
}

HardwareMixer::PlaybackAndRecord HardwareMixer::PlaybackAndRecordLines(
    int mixer, int destination) {
  PlaybackAndRecord lines;
  Result<MixerDevice> device = Layout(mixer);
  if (!device.IsOk()) return lines;
  for (const MixerDestination& d : device->destinations) {
    if (d.kind == kDestWaveIn) lines.wave_in = d.id;
    if (d.id != destination) continue;
    for (const MixerLine& s : d.sources) {
      if (s.kind == kSrcWaveOut) {
        lines.wave_out = s.id;
        break;
      }
    }
  }
  return lines;
}

MixerSourceRef HardwareMixer::FindLineInput(int mixer, bool microphone) {
  Result<MixerDevice> device = Layout(mixer);
  if (!device.IsOk()) return {};
  const MixerDestination* in = device->FindDestination(kDestWaveIn);
  if (!in) return {};
  MixerSourceRef found;
  for (size_t i = 0; i < in->sources.size(); ++i) {
    const MixerLine& s = in->sources[i];
    const MixerSourceRef here{static_cast<int>(i), s.id};
    if (microphone) {
      if (s.kind == kSrcMicrophone) return here;
      continue;
    }
    for (const char* name : {"line", "line-in", "line in", "linein"}) {
      if (SameIgnoringCase(s.name, name)) return here;
    }
    if (s.kind == kSrcLine || s.kind == kSrcAuxiliary) found = here;
  }
  return found;
}

MixerSourceRef HardwareMixer::FindSpeakerSource(std::string_view name,
                                                int mixer) {
  Result<MixerDevice> device = Layout(mixer);
  if (!device.IsOk()) return {};
  const MixerDestination* speakers = device->FindDestination(kDestSpeakers);
  if (!speakers) return {};
  for (size_t i = 0; i < speakers->sources.size(); ++i) {
    if (SameIgnoringCase(speakers->sources[i].name, name))
      return {static_cast<int>(i), speakers->sources[i].id};
  }
  return {};
}

Status HardwareMixer::SetLevel(int mixer, const MixerDevice& device,
                               const MixerLine& line, int percent, bool mute) {
  percent = std::clamp(percent, 0, 100);
  Status first = Status::Ok();
  auto keep = [&first](Status s) {
    if (first.IsOk() && !s.IsOk()) first = std::move(s);
  };
  for (const MixerControl& c : line.controls) {
    const MixerElement* e = device.FindElement(c.element, c.element_index);
    if (!e) continue;
    const MixerSideValues& side = SideOf(*e, c.side);
    if (c.type == MixerControlType::kMuteSwitch) {
      keep(backend_.WriteSwitch(
          mixer, c.element, c.element_index, c.side, side.channels,
          std::vector<bool>(side.channels.size(), !mute)));
    } else if (c.type == MixerControlType::kVolumeFader) {
      const long span = side.range.max - side.range.min;
      const long value =
          side.range.min +
          static_cast<long>(static_cast<long long>(span) * percent / 100);
      keep(backend_.WriteVolume(
          mixer, c.element, c.element_index, c.side, side.channels,
          std::vector<long>(side.channels.size(), value)));
    }
  }
  return first;
}

Status HardwareMixer::SetLineLevel(int mixer, int line, int percent,
                                   bool mute) {
  Result<MixerDevice> device = Layout(mixer);
  if (!device.IsOk()) return device.Error();
  const MixerLine* found = device->FindLine(line);
  if (!found) return Status::Failure("kMixerLineMissing", std::to_string(line));
  return SetLevel(mixer, *device, *found, percent, mute);
}

MixerLineLevel HardwareMixer::GetLineLevel(int mixer, int line) {
  MixerLineLevel level;
  Result<MixerDevice> device = Device(mixer);
  if (!device.IsOk()) return level;
  const MixerLine* found = device->FindLine(line);
  if (!found) return level;
  bool mute_read = false;
  for (const MixerControl& c : found->controls) {
    const MixerElement* e = device->FindElement(c.element, c.element_index);
    if (!e) continue;
    const MixerSideValues& side = SideOf(*e, c.side);
    if (c.type == MixerControlType::kMuteSwitch && !mute_read &&
        !side.switch_on.empty()) {
      level.muted = !side.switch_on[0];
      mute_read = true;
    } else if (c.type == MixerControlType::kVolumeFader && !level.has_volume &&
               !side.volume.empty()) {
      const long span = side.range.max - side.range.min;
      level.percent =
          span <= 0 ? 0
                    : static_cast<int>(static_cast<long long>(side.volume[0] -
                                                              side.range.min) *
                                       100 / span);
      level.volume_control = c.id;
      level.has_volume = true;
    }
  }
  return level;
}

void HardwareMixer::SelectRecordingSource(int mixer, int line,
                                          std::string_view name) {
  Result<MixerDevice> device = Layout(mixer);
  if (!device.IsOk()) return;
  const MixerLine* found = device->FindLine(line);
  if (!found) return;
  for (const MixerControl& c : found->controls) {
    if (!IsListControl(c.type)) continue;
    if (c.type == MixerControlType::kSingleSelect) {
      const MixerElement* e = device->FindElement(c.element, c.element_index);
      if (!e) continue;
      for (size_t i = 0; i < c.items.size(); ++i) {
        if (c.items[i].text != name) continue;
        (void)backend_.WriteItem(
            mixer, c.element, c.element_index, e->item_channels,
            std::vector<unsigned>(e->item_channels.size(),
                                  static_cast<unsigned>(i)));
        break;
      }
      continue;
    }
    // Capture switches: clear first, so that the chosen one ends on.
    const bool clear_others = c.type != MixerControlType::kMultiSelectList;
    const MixerListItem* chosen = nullptr;
    for (const MixerListItem& item : c.items) {
      if (item.text == name) {
        chosen = &item;
        continue;
      }
      if (!clear_others) continue;
      const MixerElement* e = device->FindElement(item.element, item.index);
      if (!e) continue;
      (void)backend_.WriteSwitch(
          mixer, item.element, item.index, MixerSide::kCapture,
          e->capture.channels,
          std::vector<bool>(e->capture.channels.size(), false));
    }
    if (chosen) {
      const MixerElement* e =
          device->FindElement(chosen->element, chosen->index);
      if (e) {
        (void)backend_.WriteSwitch(
            mixer, chosen->element, chosen->index, MixerSide::kCapture,
            e->capture.channels,
            std::vector<bool>(e->capture.channels.size(), true));
      }
    }
  }
}

void HardwareMixer::MuteAllSources(int mixer) {
  Result<MixerDevice> device = Layout(mixer);
  if (!device.IsOk()) return;
  std::set<std::tuple<std::string, unsigned, MixerSide, MixerControlType>> done;
  for (const MixerDestination& d : device->destinations) {
    for (const MixerLine& s : d.sources) {
      MixerLine fresh = s;
      fresh.controls.clear();
      for (const MixerControl& c : s.controls) {
        if (done.insert({c.element, c.element_index, c.side, c.type}).second)
          fresh.controls.push_back(c);
      }
      (void)SetLevel(mixer, *device, fresh, 0, true);
    }
  }
}

}  // namespace bw
