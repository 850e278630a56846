#include "platform/mixer/MixerModel.h"

#include <algorithm>
#include <cctype>

namespace bw {

namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool Has(const std::string& lower, const char* part) {
  return lower.find(part) != std::string::npos;
}

uint32_t OutputKind(const std::string& name) {
  if (name == "Master" || name == "Speaker") return kDestSpeakers;
  if (name == "Headphone" || name == "Headphones") return kDestHeadphones;
  if (name == "Line Out" || name == "Front" || name == "Surround" ||
      name == "Center" || name == "LFE" || name == "Side" || name == "Rear")
    return kDestLineOut;
  if (name == "Monitor") return kDestMonitor;
  return 0;
}

uint32_t SourceKind(const std::string& name) {
  const std::string n = Lower(name);
  if (Has(n, "pcm") || Has(n, "wave")) return kSrcWaveOut;
  if (Has(n, "mic")) return kSrcMicrophone;
  if (Has(n, "line")) return kSrcLine;
  if (n == "cd" || Has(n, "cd ")) return kSrcCompactDisc;
  if (Has(n, "aux") || Has(n, "video")) return kSrcAuxiliary;
  if (Has(n, "beep") || Has(n, "pc speaker")) return kSrcPcSpeaker;
  if (Has(n, "synth") || Has(n, "midi")) return kSrcSynthesizer;
  if (Has(n, "phone")) return kSrcTelephone;
  if (Has(n, "iec958") || Has(n, "spdif") || Has(n, "digital"))
    return kSrcDigital;
  if (Has(n, "analog")) return kSrcAnalog;
  return kSrcUndefined;
}

bool HasSide(const MixerSideValues& side) {
  return side.has_volume || side.has_switch;
}

int ChannelCount(const MixerSideValues& side) {
  return std::max<int>(1, static_cast<int>(side.channels.size()));
}

MixerControl Bound(const MixerElement& e, MixerSide side, MixerControlType type,
                   std::string name) {
  MixerControl c;
  c.name = std::move(name);
  c.type = type;
  c.element = e.name;
  c.element_index = e.index;
  c.side = side;
  return c;
}

// The volume and mute controls of one side of an element.
std::vector<MixerControl> LevelControls(const MixerElement& e, MixerSide side) {
  const MixerSideValues& s =
      side == MixerSide::kPlayback ? e.playback : e.capture;
  std::vector<MixerControl> controls;
  if (s.has_volume)
    controls.push_back(
        Bound(e, side, MixerControlType::kVolumeFader, "Volume"));
  if (s.has_switch)
    controls.push_back(Bound(e, side, MixerControlType::kMuteSwitch, "Mute"));
  return controls;
}

MixerLine SourceLine(const MixerElement& e, MixerSide side) {
  MixerLine line;
  line.name = ElementFullName(e);
  line.kind = SourceKind(e.name);
  line.channels =
      ChannelCount(side == MixerSide::kPlayback ? e.playback : e.capture);
  line.controls = LevelControls(e, side);
  return line;
}

// An input's gain stage ("Mic Boost"): no line of its own.
bool IsBoost(const std::string& name) { return Has(Lower(name), "boost"); }

bool IsSwitchOnly(const MixerSideValues& side) {
  return side.has_switch && !side.has_volume;
}

}  // namespace

bool IsListControl(MixerControlType type) {
  return type == MixerControlType::kSingleSelect ||
         type == MixerControlType::kMultiplexerList ||
         type == MixerControlType::kMultiSelectList ||
         type == MixerControlType::kMixerList;
}

MixerDevice BuildMixerDevice(std::string name,
                             std::vector<MixerElement> elements) {
  MixerDevice device;
  device.name = std::move(name);
  device.elements = std::move(elements);
  const std::vector<MixerElement>& all = device.elements;

  std::vector<MixerDestination> outputs;
  std::vector<const MixerElement*> outputs_of;
  std::vector<MixerLine> playback_sources;
  std::vector<MixerControl> output_switches, capture_switches;
  const MixerElement* wave_out = nullptr;
  for (const MixerElement& e : all) {
    if (e.IsEnumerated() || !HasSide(e.playback) || IsBoost(e.name)) continue;
    const uint32_t kind = OutputKind(e.name);
    if (kind != 0) {
      MixerDestination d;
      d.name = ElementFullName(e);
      d.kind = kind;
      d.channels = ChannelCount(e.playback);
      d.controls = LevelControls(e, MixerSide::kPlayback);
      outputs.push_back(std::move(d));
      outputs_of.push_back(&e);
    } else if (IsSwitchOnly(e.playback) &&
               SourceKind(e.name) == kSrcUndefined) {
      MixerControl c =
          Bound(e, MixerSide::kPlayback, MixerControlType::kOnOffSwitch,
                ElementFullName(e));
      (Has(Lower(e.name), "auto gain") ? capture_switches : output_switches)
          .push_back(c);
    } else {
      if (!wave_out && SourceKind(e.name) == kSrcWaveOut) wave_out = &e;
      playback_sources.push_back(SourceLine(e, MixerSide::kPlayback));
    }
  }
  if (!wave_out && !outputs.empty()) {
    // Program audio through the first speakers element alone.
    size_t first = 0;
    for (size_t i = 0; i < outputs.size(); ++i) {
      if (outputs[i].kind == kDestSpeakers) {
        first = i;
        break;
      }
    }
    MixerLine source = SourceLine(*outputs_of[first], MixerSide::kPlayback);
    source.kind = kSrcWaveOut;
    outputs[first].controls.clear();
    playback_sources.insert(playback_sources.begin(), source);
  }
  if (outputs.empty() && !playback_sources.empty()) {
    MixerDestination d;
    d.name = "Speakers";
    d.kind = kDestSpeakers;
    outputs.push_back(d);
  }
  for (MixerDestination& d : outputs) d.sources = playback_sources;
  if (!outputs.empty()) {
    for (MixerControl& c : output_switches) outputs[0].controls.push_back(c);
  }

  MixerDestination wave_in;
  wave_in.name = "Capture";
  wave_in.kind = kDestWaveIn;
  bool has_capture = false;
  std::vector<MixerListItem> switch_items;
  bool exclusive = false;
  for (const MixerElement& e : all) {
    if (e.IsEnumerated()) {
      const std::string n = Lower(e.name);
      if (!e.capture_enum && !Has(n, "capture source") &&
          !Has(n, "input source"))
        continue;
      MixerControl list =
          Bound(e, MixerSide::kCapture, MixerControlType::kSingleSelect,
                ElementFullName(e));
      for (const std::string& item : e.items)
        list.items.push_back({item, e.name, e.index});
      wave_in.controls.push_back(list);
      has_capture = true;
      continue;
    }
    if (!HasSide(e.capture) || IsBoost(e.name)) continue;
    has_capture = true;
    if (e.name == "Capture" && e.index == 0) {
      wave_in.channels = ChannelCount(e.capture);
      for (MixerControl& c : LevelControls(e, MixerSide::kCapture))
        wave_in.controls.push_back(c);
      continue;
    }
    if (IsSwitchOnly(e.capture) && SourceKind(e.name) == kSrcUndefined) {
      capture_switches.push_back(Bound(e, MixerSide::kCapture,
                                       MixerControlType::kOnOffSwitch,
                                       ElementFullName(e)));
      continue;
    }
    wave_in.sources.push_back(SourceLine(e, MixerSide::kCapture));
    if (e.capture.has_switch) {
      switch_items.push_back({ElementFullName(e), e.name, e.index});
      exclusive = exclusive || e.capture.exclusive_group >= 0;
    }
  }
  if (!switch_items.empty()) {
    MixerControl list;
    list.name = "Capture Source";
    list.type = exclusive ? MixerControlType::kMultiplexerList
                          : MixerControlType::kMultiSelectList;
    list.side = MixerSide::kCapture;
    list.items = std::move(switch_items);
    wave_in.controls.push_back(list);
  }
  for (const MixerControl& list : std::vector<MixerControl>(wave_in.controls)) {
    if (list.type != MixerControlType::kSingleSelect) continue;
    for (const MixerListItem& item : list.items) {
      const bool named =
          std::any_of(wave_in.sources.begin(), wave_in.sources.end(),
                      [&](const MixerLine& s) { return s.name == item.text; });
      if (named) continue;
      MixerLine source;
      source.name = item.text;
      source.kind = SourceKind(item.text);
      wave_in.sources.push_back(source);
    }
  }
  if (has_capture || !capture_switches.empty()) {
    for (MixerControl& c : capture_switches) wave_in.controls.push_back(c);
    outputs.push_back(std::move(wave_in));
  } else if (!outputs.empty()) {
    for (MixerControl& c : capture_switches) outputs[0].controls.push_back(c);
  }

  device.destinations = std::move(outputs);
  uint32_t control_id = 1;
  for (size_t d = 0; d < device.destinations.size(); ++d) {
    MixerDestination& dest = device.destinations[d];
    dest.id = static_cast<int>(d);
    for (MixerControl& c : dest.controls) c.id = control_id++;
    for (size_t s = 0; s < dest.sources.size(); ++s) {
      dest.sources[s].id = static_cast<int>(((s + 1) << 16) | d);
      for (MixerControl& c : dest.sources[s].controls) c.id = control_id++;
    }
  }
  return device;
}

const MixerDestination* MixerDevice::FindDestination(uint32_t kind) const {
  for (const MixerDestination& d : destinations) {
    if (d.kind == kind) return &d;
  }
  return nullptr;
}

const MixerLine* MixerDevice::FindLine(int id) const {
  if (id < 0) return nullptr;
  for (const MixerDestination& d : destinations) {
    if (d.id == id) return &d;
    for (const MixerLine& s : d.sources) {
      if (s.id == id) return &s;
    }
  }
  return nullptr;
}

const MixerElement* MixerDevice::FindElement(const std::string& name,
                                             unsigned index) const {
  for (const MixerElement& e : elements) {
    if (e.name == name && e.index == index) return &e;
  }
  return nullptr;
}

const char* LineKindName(uint32_t kind) {
  static const char* const kDestinations[] = {
      "Undefined",      "Dest/Digital",  "Dest/Line",
      "Dest/Monitor",   "Dest/Speakers", "Dest/Headphones",
      "Dest/Telephone", "Dest/Wave In",  "Dest/Voice In"};
  static const char* const kSources[] = {
      "Undefined",       "Src/Digital", "Src/Line",      "Src/Microphone",
      "Src/Synthesizer", "Src/CD",      "Src/Telephone", "Src/PC Speaker",
      "Src/Wave Out",    "Src/Aux",     "Src/Analog"};
  if (kind <= 8) return kDestinations[kind];
  if (kind >= 4096 && kind <= 4106) return kSources[kind - 4096];
  return "Unknown";
}

const char* ControlTypeName(MixerControlType type) {
  static const char* const kNames[] = {"Custom",
                                       "Boolean Meter",
                                       "Signed Meter",
                                       "Peak Meter",
                                       "Unsigned Meter",
                                       "Boolean Switch",
                                       "On/Off Switch",
                                       "Mute Switch",
                                       "Mono Switch",
                                       "Loudness Switch",
                                       "Stereo Enhance Switch",
                                       "Button Switch",
                                       "Decibels",
                                       "Signed",
                                       "Unsigned",
                                       "Percent",
                                       "Slider",
                                       "Pan Slider",
                                       "Q-Sound Pan Slider",
                                       "Fader",
                                       "Volume Fader",
                                       "Bass Fader",
                                       "Treble Fader",
                                       "Equalizer Fader",
                                       "Single-Select",
                                       "Multiplexer List",
                                       "Multi-Select List",
                                       "Mixer List",
                                       "Micro-Time",
                                       "Milli-Time"};
  const auto i = static_cast<size_t>(type);
  return i < std::size(kNames) ? kNames[i] : "Unknown";
}

}  // namespace bw
