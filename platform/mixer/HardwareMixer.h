// HardwareMixer: the station's operations on its sound cards' own mixers,
// in the model of MixerModel.h (destinations with source lines, mute,
// volume and list controls), over a MixerBackend.
//
// A mixer id is a card's number in the backend's list; a line id is valid
// for the card's layout (see MixerModel.h). Every call reads the card
// again, so the owner's own changes in between are respected. Failures of
// the card are not errors to the station: a missing card, line or control
// leaves that setting as it was; the Status results say what happened for
// the tools.
//
// Threads: one at a time (the main thread in the station).
// Lifetime: `backend` is borrowed and must outlive the mixer.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Result.h"
#include "platform/mixer/MixerBackend.h"
#include "platform/mixer/MixerModel.h"
#include "platform/wave/WaveDeviceList.h"

namespace bw {

// A line found: its name and id; "[unknown]" and -1 when there is none.
struct MixerLineRef {
  std::string name = "[unknown]";
  int id = -1;
};

// A source found by position: its index among its destination's sources
// and its line id; -1 and -1 when there is none.
struct MixerSourceRef {
  int index = -1;
  int id = -1;
};

struct MixerLineLevel {
  bool has_volume = false;  // false: percent and volume_control mean nothing
  int percent = 0;
  bool muted = false;
  uint32_t volume_control = 0;
};

class HardwareMixer {
 public:
  explicit HardwareMixer(MixerBackend& backend);

  int MixerCount() const { return static_cast<int>(cards_.size()); }
  const std::vector<MixerCard>& Cards() const { return cards_; }
  MixerBackend& Backend() { return backend_; }
  // The card's lines as they are now. Fails when the card cannot be read.
  Result<MixerDevice> Device(int mixer);

  // The card behind an ALSA PCM name ("plughw:CARD=Device,DEV=0",
  // "sysdefault:CARD=PCH", "hw:1,0", "default", "pulse"), or -1.
  int MixerIdForPcm(std::string_view pcm) const;
  // The card behind device number `device` of the lists that
  // RecAudioDevice/RXAudioDevice (inputs) and TXAudioDevice (outputs)
  // count in; -1 for a number not in the list or a device without a mixer.
  int MixerIdForInput(int device,
                      const std::vector<WaveDeviceInfo>& inputs) const;
  int MixerIdForOutput(int device,
                       const std::vector<WaveDeviceInfo>& outputs) const;

  // Source n of the card's wave-in destination.
  MixerLineRef RecordingLine(int mixer, int n);
  // The n-th output destination kind present, in the order Line Out,
  // Monitor, Speakers, Headphones (a kind counts when its destination has
  // a source): the kind's name and the destination's id.
  MixerLineRef OutputLine(int mixer, int n);
  int OutputLineCount(int mixer);
  // The wave-out source of output destination `destination` and the
  // card's wave-in destination; -1 for either that is missing.
  struct PlaybackAndRecord {
    int wave_out = -1;
    int wave_in = -1;
  };
  PlaybackAndRecord PlaybackAndRecordLines(int mixer, int destination);
  // The recording source for the receiver (a source named "line",
  // "line-in", "line in" or "linein", case ignored; else the last line or
  // auxiliary source) or, with `microphone`, the first microphone source.
  MixerSourceRef FindLineInput(int mixer, bool microphone);
  // The source of the speakers destination named `name` (case ignored).
  MixerSourceRef FindSpeakerSource(std::string_view name, int mixer);

  // Every mute control of the line to `mute`, every volume to `percent` of
  // its range (min + trunc((max - min) * percent / 100), all channels
  // alike; percent is held to 0..100). Fails with kMixerLineMissing when
  // there is no such line, else with the first write that failed.
  Status SetLineLevel(int mixer, int line, int percent, bool mute);
  // The first volume's first channel as percent of its range, and the
  // mute state. has_volume is false when the line has no volume control.
  MixerLineLevel GetLineLevel(int mixer, int line);
  // In each list control of `line`: an item whose text equals `name`
  // exactly is chosen; the others are cleared in a multiplexer or mixer
  // list and left as they are in a multi-select list. A single-select list
  // (ALSA's enumerated element) must always hold one item, so a name that
  // matches none leaves it as it is.
  void SelectRecordingSource(int mixer, int line, std::string_view name);
  // Every source of every destination at 0 %, muted; each element once.
  void MuteAllSources(int mixer);

  // While a Batch lives, each card's lines are read from the card once
  // and kept, so that a series of calls (ConfigureLines) does not read the
  // card again for each step. Only the layout is kept: GetLineLevel still
  // reads the values afresh. Batches may nest.
  class Batch {
   public:
    explicit Batch(HardwareMixer& mixer) : mixer_(mixer) {
      ++mixer_.batch_depth_;
    }
    ~Batch() {
      if (--mixer_.batch_depth_ == 0) mixer_.layouts_.clear();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    HardwareMixer& mixer_;
  };

 private:
  Status SetLevel(int mixer, const MixerDevice& device, const MixerLine& line,
                  int percent, bool mute);
  // Device(mixer), or the one kept by the current Batch.
  Result<MixerDevice> Layout(int mixer);

  MixerBackend& backend_;
  std::vector<MixerCard> cards_;
  int batch_depth_ = 0;
  std::map<int, MixerDevice> layouts_;  // kept while batch_depth_ > 0
};

}  // namespace bw
