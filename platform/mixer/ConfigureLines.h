// ConfigureLines: the station's settings applied to the sound cards' own
// mixers: the recording source, the levels of the receiver's line, the
// recording line, the program's output and the transmitter's output line,
// the mutes of lines the station does not use, and the receiver's monitor
// line (the receiver heard on the output through the card alone).
//
// Steps, with mRec, mRx and mTx the cards behind the recording, receiver
// and transmitter devices:
// 1. recLine = recording source RecAudioPort of mRec, rxLine = source
//    RXAudioPort of mRx, txLine = output line TXAudioPort of mTx.
// 2. With mute_others: every source of each of these cards at 0 %, muted,
//    each card once.
// 3. Recording mode: recLine at LevelRec %, unmuted; rxLine at 0 %, muted;
//    recording from recLine. Otherwise recLine at 0 %, muted; rxLine at
//    LevelRX %, unmuted; recording from rxLine.
// 4. The recording source chosen on mRx's wave-in destination (not when
//    the line was not found: the card's choice is left as it is).
// 5. On mTx the wave-out source at LevelMaster % and txLine at 80 %; on
//    mRx its wave-in destination at 80 %; all unmuted.
// 6. The monitor line: the source of mTx's speakers named as rxLine.
// A card, line or control that is missing leaves that step undone.
// Level settings are negative slider positions: -80 is 80 %.
//
// Threads: as HardwareMixer.
#pragma once

#include <optional>
#include <vector>

#include "platform/mixer/HardwareMixer.h"
#include "platform/wave/WaveDeviceList.h"

namespace bw {

struct LineSettings {
  int RecAudioDevice = 0, RecAudioPort = 0;
  int RXAudioDevice = 0, RXAudioPort = 0;
  int TXAudioDevice = 0, TXAudioPort = 0;
  int LevelMaster = -50, LevelRec = -80, LevelRX = -80;
};

// The receiver's monitor line: card and line id, -1 when there is none.
struct ReceiverMonitorLine {
  int mixer = -1;
  int line = -1;
  bool Exists() const { return mixer >= 0 && line >= 0; }
};

struct MixerFlags {
  bool set_levels = true;
  bool recording_mode = false;
  bool mute_others = false;
};

// Runs the steps above; nothing at all (nullopt) without set_levels.
// `inputs` and `outputs` are the device lists the device numbers count in.
std::optional<ReceiverMonitorLine> ConfigureLines(
    HardwareMixer& mixer, const LineSettings& settings, const MixerFlags& flags,
    const std::vector<WaveDeviceInfo>& inputs,
    const std::vector<WaveDeviceInfo>& outputs);

}  // namespace bw
