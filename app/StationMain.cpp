// tarnhollow: the station.
//
//   tarnhollow --headless [--callsign CALL] [--simulate] [--tx-file PATH]
//              [--rx-file PATH] [--run-seconds N]
//
// Without a display (or with --headless) the station runs without a window:
// log entries go to standard error. It runs until SIGINT or SIGTERM, or for
// --run-seconds, then shuts down in order and saves changed settings.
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

#include "app/TerminalView.h"
#include "app/tool/ToolArgs.h"
#include "controller/Callsign.h"
#include "controller/StationApp.h"
#include "platform/ActivityLog.h"
#include "platform/QtMessageLoop.h"
#include "platform/RegularFile.h"
#include "platform/wave/FileWaveOut.h"
#include "platform/wave/WaveDeviceList.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

constexpr char kUsage[] =
    "usage: tarnhollow [--headless] [--callsign CALL] [--simulate] [--tx-file "
    "PATH]\n"
    "                  [--rx-file PATH] [--run-seconds N]\n";

void LogAll(ActivityLog& log, const std::vector<Status>& warnings) {
  for (const Status& w : warnings) log.Log(Severity::kWarning, w);
}

}  // namespace

}  // namespace bw

using namespace bw;

int main(int argc, char** argv) {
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
  if (settings.Callsign.empty()) {
    std::fputs(
        "tarnhollow: no callsign is stored yet. Give the station's callsign "
        "once with\n"
        "  tarnhollow --headless --callsign N0CALL\n"
        "(or: ./bw run --headless --callsign N0CALL); it is kept in "
        "the settings.\n",
        stderr);
    return 2;
  }

  std::string tx_file = args.Text("tx-file");
  if (tx_file.empty()) {
    tx_file =
        (settings.DataFolder.empty() ? std::string(".") : settings.DataFolder) +
        "/SimulatedTransmitter.wav";
  }
  // Files named on the command line are checked before anything opens
  // them, so that a mistake is reported as such (a FIFO would hang the
  // open, the same file twice would be overwritten before it plays).
  const std::string rx_file = args.Text("rx-file");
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
  if (Status target = CheckFileTarget(tx_file, "kCannotWriteSoundFile");
      !target.IsOk()) {
    std::fprintf(stderr, "tarnhollow: cannot write the --tx-file %s: %s\n",
                 tx_file.c_str(), target.Insert(2).c_str());
    return 2;
  }
  if (!rx_file.empty() && SameFile(tx_file, rx_file)) {
    std::fprintf(stderr,
                 "tarnhollow: --tx-file and --rx-file are the same file (%s): "
                 "the transmitter would overwrite the recording before it "
                 "plays\n",
                 rx_file.c_str());
    return 2;
  }
  WaveOutFactory transmitters = AlsaTransmitters(
      ListWaveDevices(WaveDirection::kOutput),
      [tx_file] { return std::make_unique<FileWaveOut>(tx_file); }, tx_file);
  // The simulated receiver plays --rx-file (a recording of the receiver),
  // then silence; --rx-file alone also means "listen to the simulated radio".
  WaveInFactory receivers = AlsaReceivers(
      ListWaveDevices(WaveDirection::kInput), args.Text("rx-file"));
  if (args.Has("simulate")) transmitters.UseSimulatedRadio();
  if (args.Has("simulate") || args.Has("rx-file"))
    receivers.UseSimulatedRadio();

  StationApp station(loop, log, settings, std::move(transmitters),
                     std::move(receivers));
  loop.SetHandler([&station](const Message& m) { station.OnMessage(m); });
  log.LogInfo("kApplicationStarted");
  if (!station.Start()) {
    log.LogError("kNoTransmitter");
    return 1;
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&loop] {
    if (g_stop) loop.Quit(0);
  });
  watch.start(100);
  if (*run_seconds > 0) {
    QTimer::singleShot(std::chrono::seconds(*run_seconds),
                       [&loop] { loop.Quit(0); });
  }
  loop.Run();

  station.Stop();
  if (settings.SettingsChanged) {
    Status error;
    if (!settings.SaveSettings(StationSettings::kPath, &error)) {
      std::fprintf(
          stderr, "tarnhollow: %s\n",
          FormatMessage(error.Key(), error.Insert(1), error.Insert(2)).c_str());
    }
  }
  log.SetView(nullptr);
  return 0;
}
