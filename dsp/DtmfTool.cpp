#include "dsp/DtmfTool.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "dsp/DtmfFileScan.h"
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

// A finite number, all of `text` (a leading "+" allowed).
bool ParseValue(std::string_view text, float& value) {
  if (text.starts_with('+')) text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

}  // namespace

int RunDtmfTool(int argc, char** argv, std::FILE* out, std::FILE* err) {
  DtmfThresholds thresholds;
  const char* path = nullptr;
  int files = 0;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!options_ended && arg == "--") {
      options_ended = true;
      continue;
    }
    if (!options_ended && (arg == "--help" || arg == "-h")) {
      std::fprintf(out, "usage: tarnhollow-tool dtmf %.*s\n",
                   static_cast<int>(kDtmfToolUsage.size()),
                   kDtmfToolUsage.data());
      return 0;
    }
    if (options_ended || !arg.starts_with("--")) {
      path = argv[i];
      ++files;
      continue;
    }
    std::string_view name = arg;
    std::string_view value;
    bool has_value = false;
    if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_value = true;
    }
    float* target = name == "--tolerance" ? &thresholds.tolerance_pct
                    : name == "--twist"   ? &thresholds.twist_db
                    : name == "--sn"      ? &thresholds.sn_db
                                          : nullptr;
    if (!target)
      return UsageError(
          err, Status::Failure("kDtmfUnknownOption", std::string(name)));
    if (!has_value) {
      if (i + 1 >= argc) {
        return UsageError(
            err, Status::Failure("kDtmfOptionNeedsValue", std::string(name)));
      }
      value = argv[++i];
    }
    if (!ParseValue(value, *target)) {
      return UsageError(
          err, Status::Failure("kDtmfOptionNotNumber", std::string(name),
                               std::string(value)));
    }
  }
  if (files != 1)
    return UsageError(err, Status::Failure("kDtmfOneFileExpected"));

  Result<DtmfFileScan> scan = ScanDtmfFile(path, thresholds);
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
