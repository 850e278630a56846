#include "controller/StationSettings.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "controller/Callsign.h"
#include "dsp/DtmfDecoder.h"
#include "platform/AtomicFile.h"
#include "platform/SettingsSecret.h"
#include "platform/SettingsStore.h"

namespace bw {

namespace {

constexpr StationSettings::Field kFields[] = {
    {"ConfigVer", &StationSettings::ConfigVer},
    {"Callsign", &StationSettings::Callsign},
    {"IDInterval", &StationSettings::IDInterval},
    {"RXControl", &StationSettings::RXControl},
    {"RXPL", &StationSettings::RXPL},
    {"TXControl", &StationSettings::TXControl},
    {"TXPL", &StationSettings::TXPL},
    {"VoxLevel", &StationSettings::VoxLevel},
    {"VoxDelay", &StationSettings::VoxDelay},
    {"RepeaterMode", &StationSettings::RepeaterMode},
    {"TXControlPin", &StationSettings::TXControlPin},
    {"RXControlPin", &StationSettings::RXControlPin},
    {"TXHeartbeatPin", &StationSettings::TXHeartbeatPin},
    {"VoiceID", &StationSettings::VoiceID},
    {"VoiceIDFile", &StationSettings::VoiceIDFile},
    {"Simplex", &StationSettings::Simplex},
    {"MaxTransmissionTime", &StationSettings::MaxTransmissionTime},
    {"TailTimer", &StationSettings::TailTimer},
    {"CourtesyTone", &StationSettings::CourtesyTone},
    {"CourtesyDuration", &StationSettings::CourtesyDuration},
    {"CourtesyPitch", &StationSettings::CourtesyPitch},
    {"CourtesyDelay", &StationSettings::CourtesyDelay},
    {"ThumpIgnoreInterval", &StationSettings::ThumpIgnoreInterval},
    {"AnncEnabled", &StationSettings::AnncEnabled},
    {"IgnoreTime", &StationSettings::IgnoreTime},
    {"InactivityTime", &StationSettings::InactivityTime},
    {"MuteInput", &StationSettings::MuteInput},
    {"RequireInactivity", &StationSettings::RequireInactivity},
    {"IDAfterAnnounce", &StationSettings::IDAfterAnnounce},
    {"AnnounceVoiceID", &StationSettings::AnnounceVoiceID},
    {"CancelAnnc", &StationSettings::CancelAnnc},
    {"CancelTime", &StationSettings::CancelTime},
    {"24HourTime", &StationSettings::TwentyFourHourTime},
    {"AutoPause", &StationSettings::AutoPause},
    {"AnnouncementBreakTimeMin", &StationSettings::AnnouncementBreakTimeMin},
    {"AnnouncementBreakTimeMax", &StationSettings::AnnouncementBreakTimeMax},
    {"AnnouncementPauseDuration", &StationSettings::AnnouncementPauseDuration},
    {"StandbySignal", &StationSettings::StandbySignal},
    {"Envelope", &StationSettings::Envelope},
    {"Pitch", &StationSettings::Pitch},
    {"Speed", &StationSettings::Speed},
    {"RecAudioDevice", &StationSettings::RecAudioDevice},
    {"RecAudioDeviceName", &StationSettings::RecAudioDeviceName},
    {"RecAudioPort", &StationSettings::RecAudioPort},
    {"RXAudioDevice", &StationSettings::RXAudioDevice},
    {"RXAudioDeviceName", &StationSettings::RXAudioDeviceName},
    {"RXAudioPort", &StationSettings::RXAudioPort},
    {"TXAudioDevice", &StationSettings::TXAudioDevice},
    {"TXAudioDeviceName", &StationSettings::TXAudioDeviceName},
    {"TXAudioPort", &StationSettings::TXAudioPort},
    {"LevelMaster", &StationSettings::LevelMaster},
    {"LevelRec", &StationSettings::LevelRec},
    {"LevelRX", &StationSettings::LevelRX},
    {"Level1", &StationSettings::Level1},
    {"Level2", &StationSettings::Level2},
    {"Level3", &StationSettings::Level3},
    {"AGC", &StationSettings::AGC},
    {"RXAGC", &StationSettings::RXAGC},
    {"AnncAGC", &StationSettings::AnncAGC},
    {"SetLineLevels", &StationSettings::SetLineLevels},
    {"RestoreLineLevels", &StationSettings::RestoreLineLevels},
    {"MuteUnusedLines", &StationSettings::MuteUnusedLines},
    {"SampleRate", &StationSettings::SampleRate},
    {"MixerBuffers", &StationSettings::MixerBuffers},
    {"ProcessRXAudio", &StationSettings::ProcessRXAudio},
    {"ModemPort", &StationSettings::ModemPort},
    {"ModemRings", &StationSettings::ModemRings},
    {"WebServerPort", &StationSettings::WebServerPort},
    {"WebUsername", &StationSettings::WebUsername},
    {"WebPassword", &StationSettings::WebPassword},
    {"APDevice", &StationSettings::APDevice},
    {"APDeviceID", &StationSettings::APDeviceID},
    {"APUseDialingRules", &StationSettings::APUseDialingRules},
    {"APLongDistanceOK", &StationSettings::APLongDistanceOK},
    {"APFwdEnabled", &StationSettings::APFwdEnabled},
    {"APRevEnabled", &StationSettings::APRevEnabled},
    {"APTimeout", &StationSettings::APTimeout},
    {"APOpenSound", &StationSettings::APOpenSound},
    {"APRingSound", &StationSettings::APRingSound},
    {"APConnectingSound", &StationSettings::APConnectingSound},
    {"SimPatchPollInterval", &StationSettings::SimPatchPollInterval},
    {"SimPatchPollDuration", &StationSettings::SimPatchPollDuration},
    {"APInLevel", &StationSettings::APInLevel},
    {"APOutLevel", &StationSettings::APOutLevel},
    {"APInAGC", &StationSettings::APInAGC},
    {"APOutAGC", &StationSettings::APOutAGC},
    {"APLogText", &StationSettings::APLogText},
    {"APLogWav", &StationSettings::APLogWav},
    {"APLogFolder", &StationSettings::APLogFolder},
    {"APReadback", &StationSettings::APReadback},
    {"DTMFGap", &StationSettings::DTMFGap},
    {"DTMFTolerance", &StationSettings::DTMFTolerance},
    {"DTMFTwist", &StationSettings::DTMFTwist},
    {"DTMFSN", &StationSettings::DTMFSN},
    {"DTMFEnable", &StationSettings::DTMFEnable},
    {"DTMFRecordTime", &StationSettings::DTMFRecordTime},
    {"DTMFDecoder", &StationSettings::DTMFDecoder},
    {"SoundFilesFolder", &StationSettings::SoundFilesFolder},
};

constexpr std::string_view kDtmfSubkey = "DTMF";
constexpr std::string_view kSignalsSubkey = "Signals";
constexpr std::string_view kPortsSubkey = "Ports";
// Compared with field names to pick out the one value that is sealed on saving and masked by
// DisplayText.
constexpr std::string_view kPasswordName = "WebPassword";

constexpr const char* kDtmfFunctions[] = {
    "PatchClose",     "PatchOpen",       "PatchRevAnswer",  "PatchFwdDisable",
    "PatchFwdEnable", "PatchRevDisable", "PatchRevEnable",  "AnncEnable",
    "AnncDisable",    "RepeaterEnable",  "RepeaterDisable", "RXControlCD",
    "RXControlDSR",   "RXControlCTS",
};

struct DefaultSignal {
  const char* name;
  const char* file;  // in the program's Sounds folder; "" for none
};
constexpr DefaultSignal kSignals[] = {
    {"Courtesy Tone", ""},
    {"Command Received Up", "confirmup.wav"},
    {"Command Received Down", "confirmdown.wav"},
    {"Autopatch Connecting", "stuttertone.wav"},
    {"Autopatch Ring", "ringin.wav"},
    {"Autopatch Opened", "dialtone.wav"},
};

// What the engine can run with. A value outside takes its default.
struct WholeRule {
  // The pointer to member lets one loop in FallBackFromUnusable test the value and replace it from
  // a default record.
  int32_t StationSettings::*member;
  const char* name;
  bool (*usable)(int32_t);
};
constexpr WholeRule kWholeRules[] = {
    // The block size and the DTMF decoder's bins are made for these rates.
    {&StationSettings::SampleRate, "SampleRate",
     [](int32_t v) { return v == 8000 || v == 11025 || v == 22050; }},
    // Slots of every channel are allocated per buffer; the mixer raises
    // fewer than 3 to 3 itself.
    {&StationSettings::MixerBuffers, "MixerBuffers",
     [](int32_t v) { return v >= 1 && v <= 100; }},
    // 0 keeps the generator's own speed; an identification must stay one a
    // listener can copy (a negative speed gave elements of negative length,
    // 99999 a click).
    {&StationSettings::Speed, "Speed",
     [](int32_t v) { return v == 0 || (v >= 5 && v <= 60); }},
    // The tone's samples per cycle are the rate divided by the pitch.
    {&StationSettings::CourtesyPitch, "CourtesyPitch",
     [](int32_t v) { return v != 0; }},
    // The tone is built whole in memory: at most a minute of it.
    {&StationSettings::CourtesyDuration, "CourtesyDuration",
     [](int32_t v) { return v >= 0 && v <= 60000; }},
    {&StationSettings::DTMFDecoder, "DTMFDecoder",
     [](int32_t v) { return v == 0 || v == 1; }},
};

// Past 100 % the DTMF decoder's search windows reach outside its spectrum.
constexpr float kMaxDtmfTolerance = 100.0f;

// The pitches an identification in CW is heard as CW at.
constexpr int32_t kMinCwPitch = 100;
constexpr int32_t kMaxCwPitch = 3000;

// Callers may pass null when they do not want the warnings; the status is then dropped.
void Warn(std::vector<Status>* warnings, Status status) {
  if (warnings) warnings->push_back(std::move(status));
}

// Reads `subkey` into `map` in stored order, up to the first name or data
// too long for its buffer. False when it stopped early.
bool ReadMap(const SettingsStore& store, std::string_view subkey,
             size_t data_buffer, std::map<std::string, std::string>& map) {
  for (const auto& [name, value] : store.Values(subkey)) {
    if (name.size() + 1 > StationSettings::kMapNameBuffer ||
        value.data.size() + 1 > data_buffer) {
      return false;
    }
    map[name] = value.data;
  }
  return true;
}

// Writes `map` into `subkey`, except entries that ReadMap would refuse:
// their stored form stays, and the first such name goes to `too_long`.
void WriteMap(SettingsStore& store, std::string_view subkey, size_t data_buffer,
              const std::map<std::string, std::string>& map,
              std::string& too_long) {
  store.CreateSubkey(subkey);
  for (const auto& [name, data] : map) {
    if (name.size() + 1 > StationSettings::kMapNameBuffer ||
        data.size() + 1 > data_buffer) {
      if (too_long.empty()) too_long = std::string(subkey) + "\\" + name;
      continue;
    }
    store.SetText(subkey, name, data);
  }
}

std::string FloatText(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::span<const StationSettings::Field> StationSettings::Fields() {
  return kFields;
}

int32_t StationSettings::EncodeHundredths(float value) {
  if (std::isnan(value)) return 0;
  const double scaled = static_cast<double>(value) * 100.0;
  // A float holds 24 bits: 0.53f is 0.52999997, whose x 100 would truncate
  // to 52 and drift a stored 53 at every save. Within a few float steps of
  // a whole number, that number is meant.
  const double whole = std::nearbyint(scaled);
  const double result = std::fabs(scaled - whole) <= std::fabs(scaled) * 0x1p-22
                            ? whole
                            : std::trunc(scaled);
  if (result >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (result <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(result);
}

float StationSettings::DecodeHundredths(int32_t stored) {
  return static_cast<float>(stored * 0.01);
}

StationSettings::StationSettings(Folders folders)
    : folders_(std::move(folders)) {}

void StationSettings::SetDefaults(Access access) {
  const bool changed = SettingsChanged;
  *this = StationSettings(folders_);
  SettingsChanged = changed;
  for (const char* function : kDtmfFunctions) DTMF[function] = "";
  DTMF["PatchClose"] = "#";
  DTMF["PatchOpen"] = "*";
  DTMF["PatchRevAnswer"] = "*";
  const std::string& program = folders_.ProgramFolder();
  const std::string sounds =
      (program.empty() ? "" : (program == "/" ? "/" : program + "/")) +
      std::string(kSoundsFolder) + "/";
  for (const DefaultSignal& signal : kSignals) {
    Signals[signal.name] = *signal.file ? sounds + signal.file : "";
  }
  DataFolder = access == Access::kStation ? folders_.EnsureDataFolder()
                                          : folders_.DataFolder();
  APLogFolder = DataFolder;
  SoundFilesFolder = folders_.DocumentsFolder();
}

bool StationSettings::ReadField(const Field& field, const StoredValue& value) {
  if (value.kind == ValueKind::kProtected)
    return false;  // sealed only where a secret is kept
  if (auto member =
          std::get_if<std::string StationSettings::*>(&field.member)) {
    if (value.data.size() + 1 > kTextBuffer) return false;
    this->** member = value.data;
    return true;
  }
  const std::optional<uint32_t> number = SettingsStore::ParseDword(value.data);
  if (!number) return false;
  const auto stored = static_cast<int32_t>(*number);
  if (auto member = std::get_if<int32_t StationSettings::*>(&field.member)) {
    this->** member = stored;
  } else {
    this->*std::get<float StationSettings::*>(field.member) =
        DecodeHundredths(stored);
  }
  return true;
}

void StationSettings::FallBackFromUnusable(std::vector<Status>* warnings) {
  const StationSettings defaults(folders_);
  for (const WholeRule& rule : kWholeRules) {
    if (rule.usable(this->*rule.member)) continue;
    Warn(warnings, Status::Failure("kSettingsUnusable", rule.name,
                                   std::to_string(this->*rule.member)));
    this->*rule.member = defaults.*rule.member;
  }
  if (DTMFTolerance > kMaxDtmfTolerance || std::isnan(DTMFTolerance)) {
    Warn(warnings, Status::Failure("kSettingsUnusable", "DTMFTolerance",
                                   FloatText(DTMFTolerance)));
    DTMFTolerance = defaults.DTMFTolerance;
  }
  // Tones at or above half the sample rate come out aliased at another
  // pitch; the identification's pitch must also be one people hear as CW.
  // SampleRate is usable by now.
  const auto below_half_rate = [this](int32_t pitch) {
    return pitch != 0 && 2 * std::abs(static_cast<int64_t>(pitch)) < SampleRate;
  };
  if (!below_half_rate(Pitch) || Pitch < kMinCwPitch || Pitch > kMaxCwPitch) {
    Warn(warnings,
         Status::Failure("kSettingsUnusable", "Pitch", std::to_string(Pitch)));
    Pitch = defaults.Pitch;
  }
  if (!below_half_rate(CourtesyPitch)) {
    Warn(warnings, Status::Failure("kSettingsUnusable", "CourtesyPitch",
                                   std::to_string(CourtesyPitch)));
    CourtesyPitch = defaults.CourtesyPitch;
  }
  // The identification sends the callsign; one CW cannot send is silent.
  if (!Callsign.empty() && NormalizeCallsign(Callsign).empty()) {
    Warn(warnings, Status::Failure("kSettingsUnusable", "Callsign", Callsign));
    Callsign.clear();
  }
}

bool StationSettings::LoadSettings(std::string_view path,
                                   std::vector<Status>* warnings,
                                   Access access) {
  SettingsStore store(SettingsStore::KeyFolder(folders_.ConfigFolder(), path));
  if (access == Access::kStation && !store.Folder().empty()) {
    RemoveStaleTemporaries(store.FilePath());
  }
  Status opened = store.Load();
  if (!opened.IsOk()) {
    if (opened.Key() != "kSettingsNotFound") Warn(warnings, std::move(opened));
    return false;
  }
  bool damaged = store.Damaged();
  for (const Field& field : kFields) {
    const StoredValue* value = store.Find("", field.name);
    if (!value) continue;
    if (field.name != kPasswordName) {
      damaged = !ReadField(field, *value) || damaged;
      continue;
    }
    if (value->kind !=
        ValueKind::kProtected) {  // clear text of an older installation
      if (!ReadField(field, *value)) {
        damaged = true;
      } else if (!WebPassword.empty()) {
        SettingsChanged = true;  // so that this run's end seals it
      }
      continue;
    }
    const SettingsSecret secret(store.Folder() + "/" +
                                std::string(SettingsSecret::kKeyFileName));
    Result<std::string> opened_password = secret.Open(value->data);
    if (opened_password.IsOk() && opened_password->size() + 1 <= kTextBuffer) {
      WebPassword = std::move(*opened_password);
    } else {
      WebPassword.clear();
      if (!opened_password.IsOk()) Warn(warnings, opened_password.Error());
      damaged = true;
    }
  }
  damaged = !ReadMap(store, kDtmfSubkey, kDtmfDataBuffer, DTMF) || damaged;
  damaged =
      !ReadMap(store, kSignalsSubkey, kSignalsDataBuffer, Signals) || damaged;
  damaged = !ReadMap(store, kPortsSubkey, kPortsDataBuffer, Ports) || damaged;
  Result<SipSettings> sip = ReadSipSettings(
      store, SettingsSecret(store.Folder() + "/" +
                            std::string(SettingsSecret::kKeyFileName)));
  if (sip.IsOk()) {
    Sip = std::move(*sip);
    if (Sip.needs_sealing) SettingsChanged = true;  // sealed at this run's end
  } else {
    Warn(warnings, sip.Error());
    damaged = true;
  }
  FallBackFromUnusable(warnings);
  // DTMFTwist and DTMFSN mean different things to the two decoders. A store
  // from before DTMFDecoder whose owner tuned them tuned them for the first
  // decoder, which it keeps; otherwise a twist not chosen for the decoder
  // in use is that decoder's default.
  const bool decoder_stored = store.Find("", "DTMFDecoder") != nullptr;
  const bool twist_stored = store.Find("", "DTMFTwist") != nullptr;
  const bool sn_stored = store.Find("", "DTMFSN") != nullptr;
  if (!decoder_stored && ((twist_stored && DTMFTwist != kDtmfDefaultTwistDb) ||
                          (sn_stored && DTMFSN != kDtmfDefaultSnDb))) {
    DTMFDecoder = static_cast<int32_t>(DtmfDecoderKind::kSpectrum);
  }
  if (!twist_stored || !decoder_stored) {
    DTMFTwist = twist_stored && DTMFDecoder == 0
                    ? DTMFTwist
                    : DefaultDtmfTwistDb(DtmfDecoderKindFrom(
                          DTMFDecoder, kDtmfDefaultDecoder));
  }
  if (damaged && access == Access::kReadOnly) {
    Warn(warnings,
         Status::Failure("kSettingsDamagedReadOnly", store.FilePath()));
  } else if (damaged) {
    Status kept = store.KeepBackup();
    Warn(warnings, kept.IsOk()
                       ? Status::Failure("kSettingsDamaged", store.FilePath(),
                                         store.BackupPath())
                       : Status::Failure("kSettingsDamagedNoCopy",
                                         store.FilePath(), kept.Insert(2)));
  }
  return true;
}

bool StationSettings::SaveSettings(std::string_view path, Status* error) const {
  auto fail = [error](Status status) {
    if (error) *error = std::move(status);
    return false;
  };
  const std::string folder =
      SettingsStore::KeyFolder(folders_.ConfigFolder(), path);
  SettingsStore store(folder);
  if (folder.empty()) {
    return fail(Status::Failure("kSettingsCannotWrite", std::string(path),
                                "no settings folder"));
  }
  Status loaded = store.Load();
  if (!loaded.IsOk() && loaded.Key() != "kSettingsNotFound")
    return fail(std::move(loaded));
  // Lines that cannot be read are not written back: keep them in a copy.
  if (store.Damaged()) (void)store.KeepBackup();
  Status created = CreateFolderPath(folder);
  if (!created.IsOk()) return fail(std::move(created));

  std::string too_long;  // the first text the next load would refuse
  for (const Field& field : kFields) {
    if (auto member = std::get_if<int32_t StationSettings::*>(&field.member)) {
      store.SetDword("", field.name, static_cast<uint32_t>(this->**member));
    } else if (auto hundredths =
                   std::get_if<float StationSettings::*>(&field.member)) {
      store.SetDword(
          "", field.name,
          static_cast<uint32_t>(EncodeHundredths(this->**hundredths)));
    } else if (const std::string& text =
                   this->*std::get<std::string StationSettings::*>(
                              field.member);
               text.size() + 1 > kTextBuffer) {
      // LoadSettings would refuse it: what is stored stays.
      if (too_long.empty()) too_long = field.name;
    } else if (field.name != kPasswordName || WebPassword.empty()) {
      store.SetText("", field.name, text);
    } else {
      const SettingsSecret secret(folder + "/" +
                                  std::string(SettingsSecret::kKeyFileName));
      Result<std::string> sealed = secret.Seal(WebPassword);
      if (!sealed.IsOk()) return fail(sealed.Error());
      store.SetProtected("", field.name, std::move(*sealed));
    }
  }
  WriteMap(store, kDtmfSubkey, kDtmfDataBuffer, DTMF, too_long);
  WriteMap(store, kSignalsSubkey, kSignalsDataBuffer, Signals, too_long);
  WriteMap(store, kPortsSubkey, kPortsDataBuffer, Ports, too_long);
  Status sip = WriteSipSettings(
      Sip, store,
      SettingsSecret(folder + "/" + std::string(SettingsSecret::kKeyFileName)));
  if (!sip.IsOk()) return fail(std::move(sip));
  Status saved = store.Save();
  if (!saved.IsOk()) return fail(std::move(saved));
  if (!too_long.empty())
    return fail(Status::Failure("kSettingsTextTooLong", too_long));
  return true;
}

bool StationSettings::DeleteSettings(std::string_view path,
                                     Status* error) const {
  const std::string folder =
      SettingsStore::KeyFolder(folders_.ConfigFolder(), path);
  if (folder.empty()) return true;  // nothing can be stored there
  Status removed =
      SettingsSecret(folder + "/" + std::string(SettingsSecret::kKeyFileName))
          .DeleteKey();
  if (removed.IsOk()) removed = SettingsStore(folder).Delete();
  if (removed.IsOk()) return true;
  if (error) *error = std::move(removed);
  return false;
}

// Returns an empty text both for an unknown name and for a signal set to none; callers cannot tell
// the two apart.
std::string StationSettings::LookupSignal(std::string_view name) const {
  auto it = Signals.find(std::string(name));
  return it == Signals.end() ? "" : it->second;
}

// An empty result means no keys are assigned, the state most functions have after SetDefaults.
std::string StationSettings::LookupDtmfCode(std::string_view function) const {
  auto it = DTMF.find(std::string(function));
  return it == DTMF.end() ? "" : it->second;
}

// An entry in Ports wins, even an empty one. Otherwise the number maps to the Linux serial
// devices, which count from 0: port 3 is looked up as "COM3" and falls back to "/dev/ttyS2".
// Numbers below 1 name no port and give an empty text.
std::string StationSettings::LookupPortDevice(int port) const {
  if (port < 1) return {};
  auto it = Ports.find("COM" + std::to_string(port));
  if (it != Ports.end()) return it->second;
  return "/dev/ttyS" + std::to_string(port - 1);
}

// Gives the value in memory, not its stored form: a float shows as 0.53 and not as 53.
std::string StationSettings::DisplayText(const Field& field) const {
  if (auto member = std::get_if<int32_t StationSettings::*>(&field.member)) {
    return std::to_string(this->**member);
  }
  if (auto member = std::get_if<float StationSettings::*>(&field.member)) {
    return FloatText(this->**member);
  }
  // Shows whether a password exists without giving its text, so the result can go on a screen or
  // into a listing.
  if (field.name == kPasswordName) return WebPassword.empty() ? "" : "(set)";
  return this->*std::get<std::string StationSettings::*>(field.member);
}

}  // namespace bw
