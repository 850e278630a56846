#include "controller/DryRun.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "audio/WavFile.h"
#include "controller/SettingsOwner.h"
#include "controller/SimulatedRadio.h"
#include "controller/StationApp.h"
#include "events/EventFile.h"
#include "link/CarrierLine.h"
#include "platform/ActivityLog.h"
#include "platform/Folders.h"
#include "platform/RegularFile.h"
#include "platform/SettingsStore.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/wave/ReadableFile.h"
#include "platform/wave/SoundFileDecoder.h"

namespace bw {

namespace {

namespace fs = std::filesystem;

constexpr const char* kOutputs[] = {"transmitter.wav", "ptt.txt", "log.txt",
                                    "settings.conf", "Events.dat"};

// A folder inside the output folder for the run's own files; removed with
// everything in it when the run ends.
class Staging {
 public:
  Status Make(const std::string& out_dir) {
    std::error_code error;
    fs::create_directories(out_dir, error);
    if (error)
      return Status::Failure("kCannotCreateFolder", out_dir, error.message());
    // Absolute, as the station's folders must be.
    std::string pattern =
        fs::absolute(out_dir, error).string() + "/.dryrun-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
      return Status::Failure("kCannotWriteFile", out_dir, std::strerror(errno));
    path_ = pattern;
    return Status::Ok();
  }
  ~Staging() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The log as lines of station seconds, severity and text.
class DryRunLog final : public LogView {
 public:
  DryRunLog(const VirtualTimeLoop& loop, std::FILE* out)
      : loop_(loop), out_(out) {}
  void AddEntry(const LogEntry& entry) override {
    const uint64_t ms = loop_.Elapsed();
    const char* severity = entry.severity == Severity::kError ? "error"
                           : entry.severity == Severity::kWarning
                               ? "warning"
                               : "information";
    std::fprintf(out_, "%llu.%03llu\t%s\t%s\n",
                 static_cast<unsigned long long>(ms / 1000),
                 static_cast<unsigned long long>(ms % 1000), severity,
                 entry.message.c_str());
  }

 private:
  const VirtualTimeLoop& loop_;
  std::FILE* out_;
};

Status CopyFile(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (error) return Status::Failure("kCannotWriteFile", to, error.message());
  return Status::Ok();
}

// The recording as a WAV file at its own rate; its length in ms.
Result<int64_t> DecodeReceiver(const std::string& path,
                               const std::string& wav) {
  Result<ReadableFile> file = ReadableFile::Open(path);
  if (!file.IsOk()) return file.Error();
  const SoundKind kind = SoundKindOfPath(path);
  if (kind == SoundKind::kNone) {
    return Status::Failure("kCannotReadSoundFile", path,
                           "not a kind of sound file the station plays");
  }
  Result<std::unique_ptr<SoundFileDecoder>> decoder =
      OpenSoundFileDecoder(std::move(*file), kind, path);
  if (!decoder.IsOk()) return decoder.Error();
  std::vector<int16_t> samples, piece;
  while ((*decoder)->Read(8192, piece) > 0)
    samples.insert(samples.end(), piece.begin(), piece.end());
  const int rate = (*decoder)->Rate();
  if (Status written = WriteWavFile(wav, rate, samples); !written.IsOk())
    return written;
  return static_cast<int64_t>(samples.size()) * 1000 / rate;
}

// The settings of `path` as the station loads them, in a config folder of
// the staging folder (nothing of the user's is read).
Status LoadSettings(const std::string& path, const Staging& staging,
                    const std::string& program_folder,
                    std::unique_ptr<StationSettings>& settings,
                    std::vector<std::string>& warnings) {
  int error = 0;
  const int fd = OpenRegularForReading(path, error);
  if (fd < 0) {
    return Status::Failure(
        "kSettingsCannotRead", path,
        error == EINVAL ? "not a regular file" : std::strerror(error));
  }
  ::close(fd);
  const Environment env{{"HOME", staging.File("home")},
                        {"XDG_CONFIG_HOME", staging.File("config")},
                        {"XDG_DATA_HOME", staging.File("data")}};
  settings = std::make_unique<StationSettings>(Folders(env, program_folder));
  const std::string key =
      SettingsStore::KeyFolder(staging.File("config"), StationSettings::kPath);
  std::error_code made;
  fs::create_directories(key, made);
  if (made) return Status::Failure("kCannotCreateFolder", key, made.message());
  if (Status copied =
          CopyFile(path, key + "/" + std::string(SettingsStore::kFileName));
      !copied.IsOk()) {
    return copied;
  }
  settings->SetDefaults();
  std::vector<Status> found;
  if (!settings->LoadSettings(StationSettings::kPath, &found))
    return Status::Failure("kSettingsCannotRead", path, "no settings in it");
  for (const Status& w : found) {
    if (w.Key() == "kSettingsDamaged" || w.Key() == "kSettingsDamagedNoCopy")
      return Status::Failure("kSettingsDamaged", path, "not kept");
    if (w.Key() == "kSettingsCannotRead") return w;
    warnings.push_back(w.Key() + " " + w.Insert(1));
  }
  return Status::Ok();
}

}  // namespace

Status RunDryRun(const DryRunOptions& options, DryRunSummary* summary) {
  DryRunSummary local;
  DryRunSummary& out = summary ? *summary : local;
  Staging staging;
  if (Status made = staging.Make(options.out_dir); !made.IsOk()) return made;

  Result<int64_t> length =
      DecodeReceiver(options.receiver_path, staging.File("receiver.wav"));
  if (!length.IsOk()) return length.Error();
  std::unique_ptr<StationSettings> settings;
  if (Status loaded =
          LoadSettings(options.settings_path, staging, options.program_folder,
                       settings, out.warnings);
      !loaded.IsOk()) {
    return loaded;
  }
  const std::string events_file = EventFilePath(settings->DataFolder);
  if (!options.events_path.empty()) {
    Result<EventFileContents> events = ReadEventFile(options.events_path);
    if (!events.IsOk()) return events.Error();
    if (events->damaged)
      return DamagedEventFileWarning(options.events_path, *events);
    if (Status copied = CopyFile(options.events_path, events_file);
        !copied.IsOk()) {
      return copied;
    }
  }
  if (options.has_carrier && settings->RXControl == 0)
    out.warnings.push_back(
        "the settings take the carrier from the audio (RXControl 0); the "
        "carrier file is not used");

  std::FILE* log_file = std::fopen(staging.File("log.txt").c_str(), "w");
  if (!log_file) {
    return Status::Failure("kCannotWriteFile", staging.File("log.txt"),
                           std::strerror(errno));
  }
  out.seconds =
      options.seconds >= 0 ? options.seconds : (*length + 999) / 1000 + 60;
  const uint64_t run_ms = static_cast<uint64_t>(out.seconds) * 1000;
  Status result = Status::Ok();
  {
    VirtualTimeLoop loop(options.start_clock, 0);
    ActivityLog log(loop);
    DryRunLog view(loop, log_file);
    log.SetView(&view);
    const int rate = settings->SampleRate;
    const int rx_control = settings->RXControl;
    const int rx_pin = settings->RXControlPin;
    SimulatedRadio radio(loop, rate, SimulatedRadio::Layout::kWholeTime,
                         staging.File("receiver.wav"),
                         staging.File("transmitter.wav"),
                         staging.File("ptt.txt"));
    radio.SetShownNames(options.receiver_path,
                        options.out_dir + "/transmitter.wav",
                        options.out_dir + "/ptt.txt");
    result = radio.Open();
    if (result.IsOk()) {
      SettingsOwner owner(std::move(*settings));
      StationDevices devices{radio.Transmitters(), radio.Receivers(),
                             radio.Lines(), &radio};
      {
        StationApp station(loop, log, owner, std::move(devices));
        station.Initialise();
        station.PostStartUpStep();
        if (options.has_carrier && rx_control != 0)
          radio.ScheduleCarrier(options.carrier, rx_control,
                                CarrierBit(rx_pin));
        loop.RunFor(run_ms);
        station.Close();
        loop.Settle();
      }
      radio.Finish(static_cast<int64_t>(run_ms));
      result = owner.SaveIfChanged(StationSettings::kPath);
      log.SetView(nullptr);
    }
  }
  std::fclose(log_file);
  if (!result.IsOk()) return result;

  // What the station would have saved: the files of its folders.
  const std::string saved_settings =
      SettingsStore::KeyFolder(staging.File("config"), StationSettings::kPath) +
      "/" + std::string(SettingsStore::kFileName);
  if (Status s = CopyFile(saved_settings, staging.File("settings.conf"));
      !s.IsOk()) {
    return s;
  }
  std::error_code no_events;  // exists() without one can throw
  if (fs::exists(events_file, no_events)) {
    if (Status s = CopyFile(events_file, staging.File("Events.dat"));
        !s.IsOk()) {
      return s;
    }
  }
  std::ifstream ptt(staging.File("ptt.txt"));
  for (std::string line; std::getline(ptt, line);)
    out.key_ups += line.size() > 4 && line.ends_with("\tkey");

  // Everything is there: now it goes into the output folder.
  std::vector<std::string> moved;
  for (const char* name : kOutputs) {
    const std::string from = staging.File(name);
    const std::string to = options.out_dir + "/" + name;
    std::error_code error;
    if (!fs::exists(from, error)) continue;
    fs::rename(from, to, error);
    if (error) {
      for (const std::string& done : moved) fs::remove(done, error);
      return Status::Failure("kCannotWriteFile", to, error.message());
    }
    moved.push_back(to);
  }
  return Status::Ok();
}

}  // namespace bw
