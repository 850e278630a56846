// tarnhollow-tool dryrun: the whole station in virtual time against a
// recording of the receiver, on the simulated radio (controller/DryRun.h).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "app/tool/ToolArgs.h"
#include "app/tool/ToolCommand.h"
#include "controller/DryRun.h"
#include "platform/Folders.h"
#include "platform/RegularFile.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {

constexpr char kUsage[] =
    "RX.wav --settings FILE --out DIR [--events FILE] [--carrier FILE] "
    "[--start EPOCH] [--seconds N]";

int Failed(const Status& why) {
  std::fprintf(stderr, "tarnhollow-tool dryrun: %s\n",
               FormatMessage(why.Key(), why.Insert(1), why.Insert(2)).c_str());
  return 1;
}

// The whole text of a regular file, or the reason it cannot be read.
Result<std::string> ReadText(const std::string& path) {
  int error = 0;
  const int fd = OpenRegularForReading(path, error);
  if (fd < 0) {
    return Status::Failure(
        "kCannotReadFile", path,
        error == EINVAL ? "not a regular file" : std::strerror(error));
  }
  ::close(fd);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof())
    return Status::Failure("kCannotReadFile", path, "read error");
  return text.str();
}

int RunDryrun(int argc, char** argv) {
  ToolArgs args(argc, argv,
                {"settings", "out", "events", "carrier", "start", "seconds"});
  if (!args.Error().empty())
    return ToolArgs::Fail("dryrun", args.Error(), kUsage);
  if (args.Positional().size() != 1)
    return ToolArgs::Fail("dryrun", "expected one recording RX.wav", kUsage);
  if (!args.Has("settings") || !args.Has("out"))
    return ToolArgs::Fail("dryrun", "--settings and --out are needed", kUsage);
  const auto start =
      args.Number("start", static_cast<long>(std::time(nullptr)), 0,
                  4'102'444'800L);  // 2100-01-01
  const auto seconds =
      start ? args.Number("seconds", -1, 1, 100L * 24 * 3600) : std::nullopt;
  if (!seconds) return ToolArgs::Fail("dryrun", args.Error(), kUsage);

  DryRunOptions options;
  options.receiver_path = args.Positional()[0];
  options.settings_path = args.Text("settings");
  options.events_path = args.Text("events");
  options.out_dir = args.Text("out");
  options.start_clock = static_cast<std::time_t>(*start);
  options.seconds = *seconds;
  options.program_folder = Folders::ForProcess().ProgramFolder();
  if (args.Has("carrier")) {
    Result<std::string> text = ReadText(args.Text("carrier"));
    if (!text.IsOk()) return Failed(text.Error());
    Result<std::vector<CarrierChange>> changes = ParseCarrierScript(*text);
    if (!changes.IsOk()) return Failed(changes.Error());
    options.has_carrier = true;
    options.carrier = std::move(*changes);
  }

  DryRunSummary summary;
  if (Status ran = RunDryRun(options, &summary); !ran.IsOk())
    return Failed(ran);
  for (const std::string& w : summary.warnings)
    std::fprintf(stderr, "tarnhollow-tool dryrun: warning: %s\n", w.c_str());
  std::printf("%lld s of station time, %d key-up%s; written into %s\n",
              static_cast<long long>(summary.seconds), summary.key_ups,
              summary.key_ups == 1 ? "" : "s", options.out_dir.c_str());
  return 0;
}

const ToolCommand kCommand{
    "dryrun", kUsage,
    "run the whole station in virtual time on the simulated radio against a "
    "recording of the receiver; writes transmitter.wav, ptt.txt, log.txt "
    "and the settings and events as saved at the end into DIR",
    RunDryrun};

}  // namespace

}  // namespace bw
