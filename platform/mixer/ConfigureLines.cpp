#include "platform/mixer/ConfigureLines.h"

#include <set>

namespace bw {

std::optional<ReceiverMonitorLine> ConfigureLines(
    HardwareMixer& mixer, const LineSettings& s, const MixerFlags& flags,
    const std::vector<WaveDeviceInfo>& inputs,
    const std::vector<WaveDeviceInfo>& outputs) {
  if (!flags.set_levels) return std::nullopt;
  HardwareMixer::Batch batch(mixer);  // each card's lines read once
  const int m_rec = mixer.MixerIdForInput(s.RecAudioDevice, inputs);
  const int m_rx = mixer.MixerIdForInput(s.RXAudioDevice, inputs);
  const int m_tx = mixer.MixerIdForOutput(s.TXAudioDevice, outputs);

  const MixerLineRef rec_line = mixer.RecordingLine(m_rec, s.RecAudioPort);
  const MixerLineRef rx_line = mixer.RecordingLine(m_rx, s.RXAudioPort);
  const MixerLineRef tx_line = mixer.OutputLine(m_tx, s.TXAudioPort);
  const int wave_out = mixer.PlaybackAndRecordLines(m_tx, tx_line.id).wave_out;
  // The wave-in destination of the receiver's own card.
  const int wave_in = mixer.PlaybackAndRecordLines(m_rx, -1).wave_in;

  if (flags.mute_others) {
    std::set<int> muted;
    for (int m : {m_rec, m_rx, m_tx}) {
      if (m >= 0 && muted.insert(m).second) mixer.MuteAllSources(m);
    }
  }

  const MixerLineRef* source = &rx_line;
  if (flags.recording_mode) {
    (void)mixer.SetLineLevel(m_rec, rec_line.id, -s.LevelRec, false);
    (void)mixer.SetLineLevel(m_rx, rx_line.id, 0, true);
    source = &rec_line;
  } else {
    (void)mixer.SetLineLevel(m_rec, rec_line.id, 0, true);
    (void)mixer.SetLineLevel(m_rx, rx_line.id, -s.LevelRX, false);
  }
  if (source->id >= 0) mixer.SelectRecordingSource(m_rx, wave_in, source->name);

  (void)mixer.SetLineLevel(m_tx, wave_out, -s.LevelMaster, false);
  (void)mixer.SetLineLevel(m_tx, tx_line.id, 80, false);
  (void)mixer.SetLineLevel(m_rx, wave_in, 80, false);

  ReceiverMonitorLine monitor;
  if (rx_line.id >= 0) {
    const MixerSourceRef speaker = mixer.FindSpeakerSource(rx_line.name, m_tx);
    if (speaker.id >= 0) monitor = {m_tx, speaker.id};
  }
  return monitor;
}

}  // namespace bw
