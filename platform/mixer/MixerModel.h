// MixerModel: a sound card's mixer seen as destination lines with source
// lines and their controls, the model in which the station's mixer steps
// (recording line, output line, line levels, recording source, mutes) are
// written. It is built from a snapshot of the card's ALSA simple elements.
//
// How ALSA's elements become lines:
// - Output destinations, from playback elements by name: "Line Out",
//   "Front" and the other jacks of a surround codec ("Surround", "Center",
//   "LFE", "Side", "Rear") are Line Out (kind 2), "Monitor" is Monitor
//   (3), "Master" and "Speaker" are Speakers (4), "Headphone" is
//   Headphones (5). The
//   element's playback volume and switch are the destination's own volume
//   and mute controls.
// - Playback sources: every other playback element ("PCM", "Line", "Mic",
//   "CD", ...), listed under each output destination, since ALSA mixes them
//   into every output. "PCM" (or "Wave") is the wave-out source (4104);
//   "Line" 4098, "Mic" 4099, "CD" 4101, "Aux" 4105 and so on by name. A
//   "Mic" or "Line" playback source is the card's own monitor path (the
//   receiver heard on the output without the program).
// - A card without "PCM" (a CM108/CM119 USB adaptor: "Speaker" and "Mic";
//   PulseAudio or PipeWire through ALSA: "Master" and "Capture") plays the
//   program's audio through its first speakers element alone: that element
//   becomes the wave-out source, and its destination keeps no controls.
// - The wave-in destination (kind 7, "Capture"): the "Capture" element's
//   capture volume and switch are its volume and mute; each enumerated
//   capture element ("Input Source", "Capture Source" of HD-Audio codecs)
//   is a Single-Select list of its items; capture switches of the other
//   elements are a Multiplexer list when they form an exclusive group
//   (older AC'97 codecs), else a Multi-Select list.
// - Recording sources: every other element with a capture volume or switch
//   ("Mic" on a CM108, "Line", "Mic", "CD" on AC'97), then each item of an
//   enumerated capture element that names no such element (HD-Audio's
//   "Mic", "Line", "Front Mic"), the latter without controls of their own.
// - Switches with no volume and no line name ("Auto Gain Control" of the
//   CM108) are On/Off switches of the destination they act on: the AGC of
//   the microphone input on the wave-in destination, others on the first
//   output destination. They are not mutes and no station step changes
//   them. Gain stages of inputs ("Mic Boost") are no lines either; like
//   every element they are kept in and restored from the levels file.
// - Mute is a switch turned off; a volume is the element's own range
//   (0..151, 0..65536, ...). Other enumerated elements are not lines.
//
// Line ids: destination d has id d; source s of destination d has id
// ((s + 1) << 16) | d. Control ids count from 1 through the card. Both are
// valid for one snapshot; the station looks them up again each time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mixer/MixerBackend.h"
#include "platform/mixer/MixerElement.h"

namespace bw {

// Kinds of lines (the component kinds station owners know from the
// classic sound-card mixer).
inline constexpr uint32_t kDestLineOut = 2, kDestMonitor = 3, kDestSpeakers = 4,
                          kDestHeadphones = 5, kDestWaveIn = 7;
inline constexpr uint32_t kSrcUndefined = 4096, kSrcDigital = 4097,
                          kSrcLine = 4098, kSrcMicrophone = 4099,
                          kSrcSynthesizer = 4100, kSrcCompactDisc = 4101,
                          kSrcTelephone = 4102, kSrcPcSpeaker = 4103,
                          kSrcWaveOut = 4104, kSrcAuxiliary = 4105,
                          kSrcAnalog = 4106;

enum class MixerControlType {
  kCustom,
  kBooleanMeter,
  kSignedMeter,
  kPeakMeter,
  kUnsignedMeter,
  kBooleanSwitch,
  kOnOffSwitch,
  kMuteSwitch,
  kMonoSwitch,
  kLoudnessSwitch,
  kStereoEnhanceSwitch,
  kButtonSwitch,
  kDecibels,
  kSigned,
  kUnsigned,
  kPercent,
  kSlider,
  kPanSlider,
  kQSoundPanSlider,
  kFader,
  kVolumeFader,
  kBassFader,
  kTrebleFader,
  kEqualizerFader,
  kSingleSelect,
  kMultiplexerList,
  kMultiSelectList,
  kMixerList,
  kMicroTime,
  kMilliTime,
};

// One item of a list control: the text it shows and the element behind it
// (the enumerated element itself, or the element whose capture switch it
// is).
struct MixerListItem {
  std::string text;
  std::string element;
  unsigned index = 0;
};

struct MixerControl {
  uint32_t id = 0;
  std::string name;
  MixerControlType type = MixerControlType::kCustom;
  // The element behind a volume, mute or on/off control.
  std::string element;
  unsigned element_index = 0;
  MixerSide side = MixerSide::kPlayback;
  std::vector<MixerListItem> items;  // list controls
};

struct MixerLine {
  int id = -1;
  std::string name;
  uint32_t kind = kSrcUndefined;
  int channels = 1;
  std::vector<MixerControl> controls;
};

struct MixerDestination : MixerLine {
  std::vector<MixerLine> sources;
};

struct MixerDevice {
  std::string name;
  std::vector<MixerDestination> destinations;
  std::vector<MixerElement> elements;  // the snapshot the lines came from

  const MixerDestination* FindDestination(uint32_t kind) const;
  // The line with `id` (destination or source), or nullptr.
  const MixerLine* FindLine(int id) const;
  // The element of the snapshot, or nullptr.
  const MixerElement* FindElement(const std::string& name,
                                  unsigned index) const;
};

MixerDevice BuildMixerDevice(std::string name,
                             std::vector<MixerElement> elements);

bool IsListControl(MixerControlType type);
// "Dest/Speakers", "Src/Microphone", ...; "Unknown" for other values.
const char* LineKindName(uint32_t kind);
// "Mute Switch", "Volume Fader", ...
const char* ControlTypeName(MixerControlType type);

}  // namespace bw
