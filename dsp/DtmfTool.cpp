#include "dsp/DtmfTool.h"

#include <cmath>
#include <cstring>
#include <string>

#include "dsp/DtmfFileScan.h"
#include "platform/ToolArgs.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {

void PrintError(std::FILE* err, const Status& status) {
  const std::string text =
      FormatMessage(status.Key(), status.Insert(1), status.Insert(2));
  std::fprintf(err, "tarnhollow-tool dtmf: %s\n", text.c_str());
}

int UsageError(std::FILE* err, const Status& status) {
  PrintError(err, status);
  std::fprintf(err, "usage: tarnhollow-tool dtmf %.*s\n",
               static_cast<int>(kDtmfToolUsage.size()), kDtmfToolUsage.data());
  return 2;
}

// Whether "-h" or "--help" asks for the usage (before any "--").
bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") return false;
    if (arg == "-h" || arg == "--help") return true;
  }
  return false;
}

// The option's problem in the words of the message table.
Status ArgumentFailure(const ToolArgs& args) {
  switch (args.GetProblem()) {
    case ToolArgs::Problem::kNeedsValue:
      return Status::Failure("kDtmfOptionNeedsValue", args.ProblemOption());
    case ToolArgs::Problem::kNotNumber:
      return Status::Failure("kDtmfOptionNotNumber", args.ProblemOption(),
                             args.ProblemValue());
    default:
      return Status::Failure("kDtmfUnknownOption", args.ProblemOption());
  }
}

}  // namespace

int RunDtmfTool(int argc, char** argv, std::FILE* out, std::FILE* err) {
  if (AsksForHelp(argc, argv)) {
    std::fprintf(out, "usage: tarnhollow-tool dtmf %.*s\n",
                 static_cast<int>(kDtmfToolUsage.size()),
                 kDtmfToolUsage.data());
    return 0;
  }
  ToolArgs args(argc, argv, {"decoder", "tolerance", "twist", "sn"});
  DtmfDecoderKind kind = kDtmfDefaultDecoder;
  if (args.Error().empty() && args.Has("decoder")) {
    const std::string value = args.Text("decoder");
    if (value != "0" && value != "1") {
      return UsageError(
          err, Status::Failure("kDtmfUnknownDecoder", "--decoder", value));
    }
    kind =
        value == "0" ? DtmfDecoderKind::kSpectrum : DtmfDecoderKind::kGoertzel;
  }
  DtmfThresholds thresholds;
  thresholds.twist_db = DefaultDtmfTwistDb(kind);
  const struct {
    const char* name;
    float& value;
  } kOptions[] = {{"tolerance", thresholds.tolerance_pct},
                  {"twist", thresholds.twist_db},
                  {"sn", thresholds.sn_db}};
  for (const auto& option : kOptions) {
    if (!args.Error().empty()) break;
    const std::optional<double> value = args.Real(option.name, option.value);
    // What does not fit a float is no threshold either.
    if (value && std::isfinite(static_cast<float>(*value))) {
      option.value = static_cast<float>(*value);
    } else if (value) {
      return UsageError(err, Status::Failure("kDtmfOptionNotNumber",
                                             std::string("--") + option.name,
                                             args.Text(option.name)));
    }
  }
  if (!args.Error().empty()) return UsageError(err, ArgumentFailure(args));
  const int files = static_cast<int>(args.Positional().size());
  const char* path = files == 1 ? args.Positional()[0].c_str() : nullptr;
  if (files != 1)
    return UsageError(err, Status::Failure("kDtmfOneFileExpected"));

  Result<DtmfFileScan> scan = ScanDtmfFile(path, thresholds, kind);
  if (!scan.IsOk()) {
    PrintError(err, scan.Error());
    return 1;
  }
  for (const DtmfKey& key : scan->keys) {
    std::fprintf(out, "%.3f\t%c\n",
                 static_cast<double>(key.frame_start) / scan->rate, key.key);
  }
  return std::fflush(out) == 0 ? 0 : 1;
}

}  // namespace bw
