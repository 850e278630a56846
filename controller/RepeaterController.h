// RepeaterController: the station's spine. It watches the receiver (carrier
// from a control line, or VOX from the receiver's audio), keys and unkeys
// the transmitter, runs the tail and the courtesy tone, limits the length
// of a received transmission, identifies the station in CW or voice,
// routes receiver audio to the transmitter and the telephone line, records
// and replays the receiver in the simplex repeater mode, and polls the
// receiver during a simplex autopatch call.
//
// Modes, from RepeaterMode and Simplex: "Repeater" (1, 0), "Simplex
// Repeater" (1, 1), "Simplex Autopatch" (2, any), "Announcement Machine"
// (0, any). Rules that test Simplex read the stored flag in every mode.
//
// It is fed the loop's messages and timers that it claims at construction
// (WM_CHANNEL_DONE, WM_PORT_STATUS, WM_TX_METER, WM_REMOTE_COMMAND,
// WM_STATUS_QUERY; timers 2, 3, 5, 7, 9 and 1000..1005, ControllerTimers.h)
// and the receiver's blocks (OnAudioBlock); it acts through the parts it
// is given and the seams (announcements, DTMF, patch, receiver line,
// half-duplex switch, view), each of which may be left out.
//
// Receiver path: with ProcessRXAudio 0 the receiver reaches the transmitter
// through the sound card's own receiver line, which the controller opens
// and mutes. When the card has no such line (PipeWire, PulseAudio, most
// USB cards) the controller routes the receiver through the transmit
// mixer's RX channel instead, as with ProcessRXAudio 1, and logs one
// warning saying so.
//
// Settle: a key-up waits 300 ms while still dispatching the loop's
// messages (WaitPumping), so outputs start on a transmitter that is up.
// From inside OnAudioBlock it does not wait: the capture that is handing
// over the block must not be re-entered.
//
// Threads: main thread only, every method and every seam call. Source
// threads never touch it.
// Lifetime: everything in RepeaterParts and every seam given to a setter
// is borrowed and must outlive the controller (or be replaced first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioBlockSink.h"
#include "audio/AutoGainControl.h"
#include "controller/AnnouncementSeam.h"
#include "controller/DtmfSeam.h"
#include "controller/HalfDuplexSwitch.h"
#include "controller/PatchSeam.h"
#include "controller/PttLine.h"
#include "controller/ReceiverLineSeam.h"
#include "controller/RepeaterMode.h"
#include "controller/RepeaterState.h"
#include "controller/SettingsOwner.h"
#include "controller/SimplexStore.h"
#include "controller/StationView.h"
#include "link/StationStatus.h"
#include "platform/Registration.h"

namespace bw {

class ActivityLog;
class CwGenerator;
class MessageLoop;
class OutputMixer;
class SoundFilePlayer;
class ToneGenerator;

// What the controller works with. `telephone` may be null (no telephone
// line), and so may `ptt` (no transmitter control line: the state still
// changes as if keyed).
struct RepeaterParts {
  MessageLoop& loop;
  ActivityLog& log;
  SettingsOwner& settings;
  OutputMixer& transmit;  // mixer 0
  CwGenerator& cw;
  ToneGenerator& tone;
  SoundFilePlayer& signals;          // voice ID and named signals, channel 4
  SoundFilePlayer& announcements;    // announcements and test files, channel 2
  OutputMixer* telephone = nullptr;  // mixer 1
  PttLine* ptt = nullptr;
};

class RepeaterController final : public AudioBlockSink {
 public:
  // What the "Simplex Repeater" keeps of one transmission at most (ten
  // minutes, when no MaxTransmissionTime ends it sooner); the rest of a
  // longer one is not recorded.
  static constexpr int kMaxSimplexSeconds = 600;
  static constexpr uint32_t kSettleMs = 300;
  static constexpr uint32_t kPatchResetMs = 15000;

  explicit RepeaterController(RepeaterParts parts);
  ~RepeaterController() override;  // gives back its messages and timers
  RepeaterController(const RepeaterController&) = delete;
  RepeaterController& operator=(const RepeaterController&) = delete;

  // Seams; null puts the do-nothing default back.
  void SetView(StationView* view);
  void SetAnnouncements(AnnouncementSeam* seam);
  void SetDtmf(DtmfSeam* seam);
  void SetPatch(PatchSeam* seam);
  void SetReceiverLine(ReceiverLineSeam* seam);
  // The sound device's half-duplex flag and whether sound is usable at all
  // (decided at start-up from the sound-card probe); without both, no
  // switching takes place.
  void SetHalfDuplex(HalfDuplexSwitch* device, bool half_duplex,
                     bool sound_usable);

  // Start-up: the 100 ms tick (timer 5) and, in RepeaterMode 2, the
  // simplex-autopatch poll (timer 9); shows the mode.
  void Start();
  // After the system set-up was applied: kills timers 7 and 9, sets 9 again
  // in RepeaterMode 2, shows the mode.
  void ApplySettings();

  // Inputs.
  void OnAudioBlock(int source, const std::byte* data, int length) override;
  // WM_PORT_STATUS: the carrier when `port` is RXControl.
  void OnPortStatus(int port, uint32_t status_bits);
  void OnCarrierChange(bool on);
  // WM_CHANNEL_DONE: for mixer 0 and channels 0..5, starts that channel's
  // 1.2 s hang; anything else (6 = the mixer shut down) changes nothing.
  void OnChannelDone(int channel, int mixer_id);
  void OnTick();

  // The transmitter.
  void UpdateTransmitter();
  void Key(bool on, bool settle);
  void SetChannelBusy(int channel, bool busy);
  void SetTransmitterEnabled(bool on);
  // Waits `ms` while dispatching messages; false at once when a wait is
  // already running anywhere (or inside OnAudioBlock).
  bool WaitPumping(uint32_t ms);

  // Outputs.
  void SendCW(std::string_view text);
  void SendVoiceID();
  void PlayTestTone(int pitch_hz, int ms);
  void PlayTestFile(const std::string& path);
  // Plays the sound file of the named signal on channel 4; touches neither
  // busy flags nor the transmitter. False when the signal has no file, the
  // signal player is busy, or the file cannot be played.
  bool PlaySignal(std::string_view name);
  void SendID(bool force, bool allow_voice);

  // Tail and time-out.
  void StartTail();
  void CancelTail();
  void ReceiverTimeout();

  // The sound card's receiver line (ProcessRXAudio 0).
  void MuteReceiverLine(bool mute);

  // WM_REMOTE_COMMAND: `value` for 100..104, `text` for 105 and 107 (null
  // for none). Always 0.
  int RemoteCommand(int code, int value, const std::string* text);
  // WM_STATUS_QUERY.
  void FillStatus(StationStatus& status) const;

  // For the DTMF recording and the patch log (the transmit mixer is being
  // recorded); in RepeaterMode 0 the receiver is then routed to it.
  void SetRecorderBusy(bool busy) { state_.recorder_busy = busy; }
  // The autopatch restarts the carrier time of its APTimeout.
  void RestartCarrierStart();
  // Something goes out that the next identification is to follow (the
  // start of an announcement, before its SendID).
  void NoteActivity() { state_.activity_since_id = true; }

  const RepeaterState& State() const { return state_; }
  std::string ModeText() const;
  const StationSettings& Settings() const { return settings_.Settings(); }
  SimplexStore& Store() { return store_; }

 private:
  void Claim();
  // Timer handlers.
  void OnIdentificationTimer();
  void OnCourtesyTimer();
  void OnTimeoutTimer();
  void OnSimplexPoll();
  void OnHangTimer(int channel);
  // Algorithm steps.
  void ReceiverBlock(std::span<std::byte> block);
  void TelephoneBlock(std::span<std::byte> block);
  void RouteReceiverBlock(const std::byte* data, int length);
  // Whether the receiver goes through the RX channel (ProcessRXAudio, or no
  // receiver line); warns once each time that is for want of a line.
  bool UsesSoftwareRxPath();
  void EndOfTail();
  void RunPendingDigits();
  void RestartTimer(uint32_t id, uint32_t ms);
  void ShowChannel(int channel);
  std::string RunTimeText(std::time_t t) const;

  MessageLoop& loop_;
  ActivityLog& log_;
  SettingsOwner& settings_;
  OutputMixer& transmit_;
  CwGenerator& cw_;
  ToneGenerator& tone_;
  SoundFilePlayer& signals_;
  SoundFilePlayer& announcements_;
  OutputMixer* telephone_;
  PttLine* ptt_;

  StationView default_view_;
  AnnouncementSeam default_announcements_;
  DtmfSeam default_dtmf_;
  PatchSeam default_patch_;
  ReceiverLineSeam default_receiver_line_;
  HalfDuplexSwitch default_half_duplex_;
  StationView* view_ = &default_view_;
  bool has_view_ = false;
  AnnouncementSeam* announcements_seam_ = &default_announcements_;
  DtmfSeam* dtmf_ = &default_dtmf_;
  PatchSeam* patch_ = &default_patch_;
  ReceiverLineSeam* receiver_line_ = &default_receiver_line_;
  HalfDuplexSwitch* half_duplex_switch_ = &default_half_duplex_;
  bool half_duplex_ = false;
  bool sound_usable_ = true;

  RepeaterState state_;
  AutoGainControl receiver_agc_;
  AutoGainControl telephone_agc_;
  SimplexStore store_;
  std::vector<std::byte> block_;  // the receiver block being processed
  bool in_audio_block_ = false;
  std::vector<Registration> claims_;  // last: given back first
};

}  // namespace bw
