// tarnhollow: the station.
//
//   tarnhollow --headless [--callsign CALL] [--simulate] [--tx-file PATH]
//              [--rx-file PATH] [--run-seconds N]
//
// Without a display (or with --headless) the station runs without a window:
// log entries go to standard error. It runs until SIGINT or SIGTERM, or for
// --run-seconds, then closes in order and saves changed settings.
//
// A station without a stored callsign never transmits on real hardware:
// it runs a demonstration on the simulated radio instead, as "N0CALL" in
// the "Repeater" mode, saving no setting. The simulated transmitter's file
// (--tx-file) keeps only what goes on the air; each key-up and unkey is
// listed beside it ("x.wav" -> "x-ptt.txt").
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/DemoRecording.h"
#include "app/StopSignals.h"
#include "app/TerminalView.h"
#include "app/tool/ToolArgs.h"
#include "controller/CallWaveDevices.h"
#include "controller/Callsign.h"
#include "controller/HardwareMixerSetup.h"
#include "controller/SettingsOwner.h"
#include "controller/SimulatedRadio.h"
#include "controller/StationApp.h"
#include "controller/StationLinks.h"
#include "link/ControlLink.h"
#include "platform/ActivityLog.h"
#include "platform/QtMessageLoop.h"
#include "platform/RegularFile.h"
#include "platform/telephony/TelephoneLine.h"
#include "platform/wave/WaveDeviceList.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {

constexpr char kUsage[] =
    "usage: tarnhollow [--headless] [--callsign CALL] [--simulate] [--tx-file "
    "PATH]\n"
    "                  [--rx-file PATH] [--run-seconds N]\n";

constexpr char kDemoCallsign[] = "N0CALL";

// "x.wav" -> "x-ptt.txt": the key-up and unkey times beside the audio.
std::string TimelinePathFor(const std::string& wav) {
  std::string base = wav;
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".wav") == 0)
    base.resize(base.size() - 4);
  return base + "-ptt.txt";
}

Status WriteDemoRecording(const std::string& path) {
  if (Status target = CheckFileTarget(path, "kCannotWriteFile");
      !target.IsOk()) {
    return target;
  }
  const std::span<const std::byte> wave = DemoRecordingWave();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out)
    return Status::Failure("kCannotWriteFile", path, std::strerror(errno));
  const bool ok = std::fwrite(wave.data(), 1, wave.size(), out) == wave.size();
  if (std::fclose(out) != 0 || !ok)
    return Status::Failure("kCannotWriteFile", path, std::strerror(errno));
  return Status::Ok();
}

void PrintDemoAdvice(const SimulatedRadio& radio) {
  std::fprintf(stderr,
               "\n"
               "tarnhollow: no callsign is stored, so this is a demonstration "
               "on the simulated radio\n"
               "as %s in the \"Repeater\" mode; no setting is saved. The "
               "receiver plays\n"
               "  %s\n"
               "What the station transmits goes to\n"
               "  %s\n"
               "with each key-up and unkey in\n"
               "  %s\n"
               "To put your own station on the air, give its callsign once:\n"
               "  tarnhollow --headless --callsign YOURCALL   (or: ./bw run "
               "--callsign YOURCALL)\n"
               "Stop with Ctrl+C.\n\n",
               kDemoCallsign, radio.ReceiverPath().c_str(),
               radio.TransmitterPath().c_str(), radio.TimelinePath().c_str());
}

void LogAll(ActivityLog& log, const std::vector<Status>& warnings) {
  for (const Status& w : warnings) log.Log(Severity::kWarning, w);
}

}  // namespace

}  // namespace bw

using namespace bw;

int main(int argc, char** argv) {
  // Qt's own poll loop rather than GLib's: the station has no GLib parts,
  // and each of its wake-ups costs less there.
  if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  QCoreApplication qt(argc, argv);
  // Times and numbers in the station's own fixed formats ("3:05 PM").
  std::setlocale(LC_TIME, "C");
  std::setlocale(LC_NUMERIC, "C");

  ToolArgs args(argc, argv, {"callsign", "tx-file", "rx-file", "run-seconds"},
                {"headless", "simulate", "help"});
  if (args.Has("help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const auto run_seconds = args.Number("run-seconds", 0, 0, 365L * 24 * 3600);
  if (!args.Error().empty() || !args.Positional().empty() || !run_seconds) {
    std::fprintf(
        stderr, "tarnhollow: %s\n%s",
        args.Error().empty() ? "unexpected arguments" : args.Error().c_str(),
        kUsage);
    return 2;
  }
  if (!args.Has("headless")) {
    std::fputs(
        "tarnhollow: the desktop window is not part of this build yet; running "
        "headless\n",
        stderr);
  }

  QtMessageLoop loop;
  TerminalView view;
  ActivityLog log(loop);
  log.SetView(&view);

  StationSettings settings;
  settings.SetDefaults();
  // The sound card's own mixer: its lines give the line settings'
  // defaults; it is checked, set and put back below.
  std::unique_ptr<HardwareMixerSetup> card =
      HardwareMixerSetup::ForAlsa(log, settings.DataFolder);
  card->PresetLinePorts(settings);
  std::vector<Status> warnings;
  settings.LoadSettings(StationSettings::kPath, &warnings);
  LogAll(log, warnings);

  if (args.Has("callsign")) {
    const std::string call = NormalizeCallsign(args.Text("callsign"));
    if (call.empty()) {
      std::fprintf(stderr,
                   "tarnhollow: --callsign needs a callsign of at most %zu "
                   "letters, digits and '/'\n",
                   kMaxCallsignLength);
      return 2;
    }
    if (call != settings.Callsign) {
      const bool first_run = settings.Callsign.empty();
      settings.Callsign = call;
      settings.SettingsChanged = true;
      if (first_run) {  // as after the set-up wizard: saved at once
        settings.ConfigVer = 2;
        Status error;
        if (settings.SaveSettings(StationSettings::kPath, &error)) {
          settings.SettingsChanged = false;
        } else {
          log.Log(Severity::kError, error);
        }
      }
    }
  }

  // A station without a callsign never transmits on real hardware: it
  // runs the demonstration on the simulated radio instead.
  const bool demo = settings.Callsign.empty();
  const std::string data_folder =
      settings.DataFolder.empty() ? std::string(".") : settings.DataFolder;
  std::string tx_file = args.Text("tx-file");
  if (tx_file.empty()) tx_file = data_folder + "/SimulatedTransmitter.wav";
  std::string rx_file = args.Text("rx-file");
  if (demo) {
    settings.Callsign = kDemoCallsign;
    settings.RepeaterMode = 1;  // "Repeater"
    settings.Simplex = 0;
    if (rx_file.empty()) {
      rx_file = data_folder + "/Demonstration.wav";
      if (Status written = WriteDemoRecording(rx_file); !written.IsOk()) {
        std::fprintf(
            stderr, "tarnhollow: %s\n",
            FormatMessage(written.Key(), written.Insert(1), written.Insert(2))
                .c_str());
        return 1;
      }
    }
  }
  // Files named on the command line are checked before anything opens
  // them, so that a mistake is reported as such (a FIFO would hang the
  // open, the same file twice would be overwritten before it plays).
  if (!rx_file.empty()) {
    int error = 0;
    const int fd = OpenRegularForReading(rx_file, error);
    if (fd < 0) {
      std::fprintf(
          stderr, "tarnhollow: cannot read the --rx-file %s: %s\n",
          rx_file.c_str(),
          error == EINVAL ? "not a regular file" : std::strerror(error));
      return 2;
    }
    ::close(fd);
  }
  const std::string timeline = TimelinePathFor(tx_file);
  for (const std::string& target : {tx_file, timeline}) {
    if (Status checked = CheckFileTarget(target, "kCannotWriteSoundFile");
        !checked.IsOk()) {
      std::fprintf(stderr, "tarnhollow: cannot write %s: %s\n", target.c_str(),
                   checked.Insert(2).c_str());
      return 2;
    }
  }
  if (!rx_file.empty() && SameFile(tx_file, rx_file)) {
    std::fprintf(stderr,
                 "tarnhollow: --tx-file and --rx-file are the same file (%s): "
                 "the transmitter would overwrite the recording before it "
                 "plays\n",
                 rx_file.c_str());
    return 2;
  }

  SimulatedRadio radio(loop, settings.SampleRate,
                       SimulatedRadio::Layout::kOnAir, rx_file, tx_file,
                       timeline);
  StationDevices devices{
      AlsaTransmitters(
          ListWaveDevices(WaveDirection::kOutput),
          [&radio] { return radio.MakeTransmitter(); }, tx_file),
      // The simulated receiver plays --rx-file (a recording of the
      // receiver), then silence; --rx-file alone also means "listen to the
      // simulated radio".
      AlsaReceivers(ListWaveDevices(WaveDirection::kInput), rx_file),
      {},
      &radio};
  if (demo || args.Has("simulate")) {
    devices.transmitters.UseSimulatedRadio();
    devices.lines = radio.Lines();  // no serial port either
  }
  if (demo || args.Has("simulate") || !rx_file.empty())
    devices.receivers.UseSimulatedRadio();
  // A sound card that cannot serve the station (not compatible, busy) is
  // not opened at all: the station runs on the simulated radio. The
  // demonstration and --simulate leave the card alone.
  bool card_in_use = false;
  if (!demo && !args.Has("simulate")) {
    card->ProbeDefaultDevice(settings);  // logs what the default lacks
    const SoundDeviceCheck check = card->CheckConfiguredDevice(settings);
    devices.half_duplex = check.usable && check.half_duplex;
    if (!check.usable) {
      devices.transmitters.UseSimulatedRadio();
      devices.receivers.UseSimulatedRadio();
    }
    card_in_use = check.usable;
  }
  // The telephone line: its call's audio opens as two more numbered
  // devices; the line itself opens at the start-up step.
  TelephoneLine telephone(loop, settings.Sip.accounts, settings.Sip.location);
  AddCallWaveDevices(telephone, devices.receivers, devices.transmitters);

  SettingsOwner owner(std::move(settings));
  int exit_code = 0;
  std::unique_ptr<ControlLink> control_link;  // made once the controller is
  StationHooks hooks;
  hooks.configure_control_link = [&] {
    if (control_link)
      control_link->Configure(ControlLinkSettingsOf(owner.Settings()));
  };
  hooks.open_telephone_line = [&] {
    OpenAutopatchDevice(telephone, owner.Settings().APDeviceID, log);
  };
  hooks.restore_line_levels = [&] {
    if (card_in_use) card->RestoreAtClose(owner.Settings());
  };
  hooks.started = [&](bool ok) {
    if (!ok) {
      exit_code = 1;
      loop.Quit(1);
    } else if (demo) {
      log.LogInfo("kDemonstrationStarted");
      PrintDemoAdvice(radio);
    }
  };
  StationApp station(loop, log, owner, std::move(devices), std::move(hooks));
  station.Controller().SetView(&view);
  station.Events().SetView(&view);
  ControllerTransmitterSwitch transmitter(station.Controller());
  control_link = std::make_unique<ControlLink>(loop, log, transmitter);
  if (card_in_use) {
    card->ConfigureAtStart(owner.Settings(), station.TransmitMixer());
    station.Controller().SetReceiverLine(&card->ReceiverLine());
  }
  station.Initialise();
  station.PostStartUpStep();

  StopSignals stop_signals([&loop] { loop.Quit(0); });
  if (*run_seconds > 0) {
    QTimer::singleShot(std::chrono::seconds(*run_seconds),
                       [&loop] { loop.Quit(0); });
  }
  loop.Run();

  control_link->Close();  // no remote command reaches a closing station
  control_link.reset();
  station.Close();
  telephone.Close();
  // Program end: the settings, when they changed (never the demonstration's).
  if (!demo) {
    if (Status saved = owner.SaveIfChanged(StationSettings::kPath);
        !saved.IsOk()) {
      std::fprintf(
          stderr, "tarnhollow: %s\n",
          FormatMessage(saved.Key(), saved.Insert(1), saved.Insert(2)).c_str());
    }
  }
  log.SetView(nullptr);
  return exit_code;
}
