// StationSettings: the station's one settings record. It is filled with
// defaults (SetDefaults), then with what the settings store holds
// (LoadSettings), read and written directly by the parts of the station
// that use a value, and written back (SaveSettings) at the end of a run
// when SettingsChanged is set, and once after the first-run set-up.
//
// Every stored value is a public field named as it is stored, in the order
// it is written (24HourTime, which no C++ name can be, is
// TwentyFourHourTime). Whole numbers and booleans are int32_t (any nonzero
// is true); DTMFTolerance, DTMFTwist and DTMFSN are floats stored as
// whole hundredths; texts are std::string. Three subkeys are maps from a
// value name to its text: DTMF (function -> code), Signals (signal name ->
// sound file) and Ports (serial port "COMn" -> device path).
//
// The store is the key "Quillmoor\\Tarnhollow" of SettingsStore under the
// config folder. WebPassword is kept there sealed (SettingsSecret), never in
// clear text; a clear text written by an older installation is still read,
// and sealed at the next save.
//
// Threads: main thread only, like every reader and writer of the fields.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "controller/SipSettings.h"
#include "dsp/DtmfKeyDecoder.h"
#include "dsp/GoertzelDtmfDecoder.h"
#include "platform/Folders.h"
#include "platform/Status.h"

namespace bw {

struct StoredValue;

class StationSettings {
 public:
  // The path the station passes to LoadSettings, SaveSettings and
  // DeleteSettings.
  static constexpr std::string_view kPath = "Quillmoor\\Tarnhollow";
  static constexpr std::string_view kSoundsFolder = "Sounds";

  // What LoadSettings reads at most: texts of 1023 bytes, map names of 127
  // bytes, DTMF codes of 127 bytes, signal files and port devices of 259.
  static constexpr size_t kTextBuffer = 1024;
  static constexpr size_t kMapNameBuffer = 128;
  static constexpr size_t kDtmfDataBuffer = 128;
  static constexpr size_t kSignalsDataBuffer = 260;
  static constexpr size_t kPortsDataBuffer = 260;

  // One stored value of the record: its stored name and its field.
  struct Field {
    std::string_view name;
    std::variant<int32_t StationSettings::*, float StationSettings::*,
                 std::string StationSettings::*>
        member;
  };
  // Every stored value, in the order it is written.
  static std::span<const Field> Fields();

  // How the record treats the files around it: the station keeps a copy of
  // a damaged settings file, creates its data folder and removes what
  // killed saves left behind; a diagnostic only reads (kReadOnly).
  enum class Access { kStation, kReadOnly };

  // `folders` decide the data, documents, config and program folders.
  explicit StationSettings(Folders folders = Folders::ForProcess());

  // Every value of the table to its default; DTMF and Signals to their
  // defaults (the signal files in the program folder's "Sounds" folder),
  // Ports empty; the data folder decided (and created, see Folders);
  // APLogFolder = the data folder, SoundFilesFolder = the documents folder.
  // SettingsChanged is left as it is. With kReadOnly the data folder is
  // only named, not created.
  void SetDefaults(Access access = Access::kStation);

  // Reads the key `path`. When it cannot be opened (no settings stored, or
  // an unreadable file) returns false and changes nothing. Otherwise reads
  // every value it holds (a missing value keeps its current content, and so
  // does one that cannot be read: a text over 1023 bytes, a whole number
  // that is no number), then the subkeys (each read in stored order until
  // the first name or data too long for its buffer), and returns true.
  //
  // Warnings, appended to `warnings` when given, for the caller to log:
  // - kSettingsDamaged (%1 the file, %2 its backup copy) once when anything
  //   could not be read; the file is then copied beside itself first, so
  //   that the next save loses nothing (kSettingsDamagedNoCopy, %2 the
  //   system's text, when the copy cannot be made);
  // - kSettingsUnusable (%1 the name, %2 the stored value) for each value
  //   the engine cannot run with, which takes its default instead:
  //   SampleRate other than 8000, 11025 or 22050; MixerBuffers outside
  //   1..100; Speed other than 0 or 5..60 wpm; CourtesyPitch 0;
  //   CourtesyDuration outside 0..60000 ms; DTMFTolerance above 100 %;
  //   DTMFDecoder other than 0 or 1;
  //   Pitch outside 100..3000 Hz, and either pitch at or above half the
  //   SampleRate (it would sound aliased); a Callsign that CW cannot send
  //   or longer than kMaxCallsignLength (it then reads as none);
  // - the sealed WebPassword that cannot be opened (kSecretKeyMissing,
  //   kSecretKeyWrong, ...): it then reads as empty;
  // - kSettingsCannotRead when the file is there but cannot be read.
  // A WebPassword found in clear text sets SettingsChanged, so that the
  // end of the run seals it.
  //
  // The station's load (kStation) also removes the temporary files that
  // saves killed before their rename left beside the file. A load with
  // kReadOnly writes nothing: a damaged file gives kSettingsDamagedReadOnly
  // (%1 the file) instead, and no copy is made.
  bool LoadSettings(std::string_view path,
                    std::vector<Status>* warnings = nullptr,
                    Access access = Access::kStation);

  // Writes every value of the table, then each map into its subkey, keeping
  // what the key holds besides (values of other names stay in place).
  // Returns false, writing nothing, when the key cannot be created or the
  // file cannot be written; `error` then says why. The file is replaced
  // atomically, mode 0600. A text LoadSettings would refuse (too long for
  // its buffer) is not written: its stored value stays, everything else is
  // saved, and the result is false with kSettingsTextTooLong (%1 its name).
  bool SaveSettings(std::string_view path, Status* error = nullptr) const;

  // Removes the key `path` with its subkeys, and the password's key file;
  // the maker's folder above it stays. False (with `error`) when a file
  // could not be removed.
  bool DeleteSettings(std::string_view path, Status* error = nullptr) const;

  // The Signals entry for `name`, or "" when there is none.
  std::string LookupSignal(std::string_view name) const;
  // The DTMF code of `function`, or "" when there is none.
  std::string LookupDtmfCode(std::string_view function) const;
  // The device of serial port COMn: the Ports entry "COMn", else
  // /dev/ttyS<n-1>; "" for n below 1.
  std::string LookupPortDevice(int port) const;

  // The value as shown to people: whole numbers in decimal, the hundredths
  // as their float ("2", "17.5"), texts as they are; WebPassword only as
  // "(set)" or "".
  std::string DisplayText(const Field& field) const;

  // The stored form of a hundredths value: value x 100 truncated toward
  // zero, after the float's own rounding error is taken off (0.53f stays
  // 53, 2.349f gives 234); out of range clamps, NaN gives 0.
  static int32_t EncodeHundredths(float value);
  // A stored hundredths number as the float: stored x 0.01.
  static float DecodeHundredths(int32_t stored);

  const Folders& folders() const { return folders_; }

  // Stored values, in the order they are written.
  int32_t ConfigVer = 0;
  std::string Callsign;
  int32_t IDInterval = 10;
  int32_t RXControl = 0;
  int32_t RXPL = 0;
  int32_t TXControl = 1;
  int32_t TXPL = 0;
  int32_t VoxLevel = 200;
  int32_t VoxDelay = 100;
  int32_t RepeaterMode = 0;
  int32_t TXControlPin = 3;
  int32_t RXControlPin = 0;
  int32_t TXHeartbeatPin = 0;
  int32_t VoiceID = 0;
  std::string VoiceIDFile;
  int32_t Simplex = 1;
  int32_t MaxTransmissionTime = 60;
  int32_t TailTimer = 5;
  int32_t CourtesyTone = 1;
  int32_t CourtesyDuration = 100;
  int32_t CourtesyPitch = 500;
  int32_t CourtesyDelay = 800;
  int32_t ThumpIgnoreInterval = 800;
  int32_t AnncEnabled = 1;
  int32_t IgnoreTime = 15;
  int32_t InactivityTime = 60;
  int32_t MuteInput = 0;
  int32_t RequireInactivity = 1;
  int32_t IDAfterAnnounce = 1;
  int32_t AnnounceVoiceID = 0;
  int32_t CancelAnnc = 1;
  int32_t CancelTime = 15;
  int32_t TwentyFourHourTime = 0;
  int32_t AutoPause = 1;
  int32_t AnnouncementBreakTimeMin = 90;
  int32_t AnnouncementBreakTimeMax = 170;
  int32_t AnnouncementPauseDuration = 5;
  int32_t StandbySignal = 1;
  int32_t Envelope = 3000;
  int32_t Pitch = 1000;
  int32_t Speed = 20;
  int32_t RecAudioDevice = 0;
  std::string RecAudioDeviceName;
  int32_t RecAudioPort = 0;
  int32_t RXAudioDevice = 0;
  std::string RXAudioDeviceName;
  int32_t RXAudioPort = 0;
  int32_t TXAudioDevice = 0;
  std::string TXAudioDeviceName;
  int32_t TXAudioPort = 0;
  int32_t LevelMaster = -50;
  int32_t LevelRec = -80;
  int32_t LevelRX = -80;
  int32_t Level1 = -67;
  int32_t Level2 = -50;
  int32_t Level3 = -62;
  int32_t AGC = 0;
  int32_t RXAGC = 0;
  int32_t AnncAGC = 0;
  int32_t SetLineLevels = 1;
  int32_t RestoreLineLevels = 1;
  int32_t MuteUnusedLines = 0;
  int32_t SampleRate = 11025;
  int32_t MixerBuffers = 3;
  int32_t ProcessRXAudio = 0;
  int32_t ModemPort = 0;
  int32_t ModemRings = 1;
  int32_t WebServerPort = 0;
  std::string WebUsername;
  std::string WebPassword;
  std::string APDevice;
  int32_t APDeviceID = -1;
  int32_t APUseDialingRules = 1;
  int32_t APLongDistanceOK = 0;
  int32_t APFwdEnabled = 0;
  int32_t APRevEnabled = 0;
  int32_t APTimeout = 90;
  std::string APOpenSound;
  std::string APRingSound;
  std::string APConnectingSound;
  int32_t SimPatchPollInterval = 1000;
  int32_t SimPatchPollDuration = 50;
  int32_t APInLevel = -80;
  int32_t APOutLevel = -80;
  int32_t APInAGC = 1;
  int32_t APOutAGC = 1;
  int32_t APLogText = 1;
  int32_t APLogWav = 0;
  std::string APLogFolder;  // SetDefaults: the data folder
  int32_t APReadback = 1;
  int32_t DTMFGap = 4000;
  float DTMFTolerance = 2.0f;  // stored x100
  // Stored x100. Not stored: the default of the decoder DTMFDecoder names
  // (4 for 0, which compares it with amplitudes; 10 true dB for 1).
  float DTMFTwist = kGoertzelDefaultTwistDb;
  float DTMFSN = 17.0f;  // stored x100
  int32_t DTMFEnable = 1;
  int32_t DTMFRecordTime = 0;
  // 0: DtmfDecoder, 1: GoertzelDtmfDecoder (dsp/DtmfKeyDecoder.h). A store
  // written before the setting existed reads as 0 when its owner changed
  // DTMFTwist or DTMFSN (set for decoder 0), else as 1.
  int32_t DTMFDecoder = static_cast<int32_t>(kDtmfDefaultDecoder);
  std::string SoundFilesFolder;  // SetDefaults: the documents folder

  // Subkeys.
  std::map<std::string, std::string> DTMF;
  std::map<std::string, std::string> Signals;
  std::map<std::string, std::string> Ports;
  // The subkey "SIP": the telephone line's accounts (the autopatch's
  // devices) and the location of its dialing rules (SipSettings.h).
  SipSettings Sip;

  // Not stored.
  std::string DataFolder;        // decided by SetDefaults; "" when none
  bool SettingsChanged = false;  // set by every writer of a value

 private:
  bool ReadField(const Field& field, const StoredValue& value);
  void FallBackFromUnusable(std::vector<Status>* warnings);

  Folders folders_;
};

}  // namespace bw
