// tarnhollow-tool levels save FILE | restore FILE: the sound cards' own
// mixer levels kept in a file and put back, as the station does with
// LineLevels.dat around a run: each card, element and channel by name,
// onto the same card wherever it is numbered now.
#include <cstdio>
#include <string>

#include "app/tool/ToolArgs.h"
#include "app/tool/ToolCommand.h"
#include "platform/mixer/AlsaMixerBackend.h"
#include "platform/mixer/LineLevels.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {

constexpr char kUsage[] = "save FILE | restore FILE";

int Failed(const Status& status) {
  std::fprintf(
      stderr, "tarnhollow-tool levels: %s\n",
      FormatMessage(status.Key(), status.Insert(1), status.Insert(2)).c_str());
  return 1;
}

int RunLevels(int argc, char** argv) {
  ToolArgs args(argc, argv, {});
  if (!args.Error().empty())
    return ToolArgs::Fail("levels", args.Error(), kUsage);
  const std::vector<std::string>& p = args.Positional();
  if (p.size() != 2 || (p[0] != "save" && p[0] != "restore"))
    return ToolArgs::Fail("levels", "expected save FILE or restore FILE",
                          kUsage);

  AlsaMixerBackend backend;
  if (p[0] == "save") {
    if (backend.Cards().empty()) {
      std::fprintf(stderr,
                   "tarnhollow-tool levels: no sound card mixer to save\n");
      return 1;
    }
    const Status saved = SaveLevels(backend, p[1]);
    if (!saved.IsOk()) return Failed(saved);
    std::printf("Saved the levels of %zu sound card mixer(s) to %s\n",
                backend.Cards().size(), p[1].c_str());
    return 0;
  }
  RestoreCounts counts;
  const Status restored = RestoreLevels(backend, p[1], &counts);
  if (!restored.IsOk()) return Failed(restored);
  std::printf("Restored %d control(s) from %s", counts.restored, p[1].c_str());
  if (counts.skipped > 0)
    std::printf("; %d value(s) skipped (a card, control or line not found)",
                counts.skipped);
  std::printf("\n");
  return 0;
}

const ToolCommand kCommand{
    "levels", kUsage,
    "keep the sound cards' mixer levels in a file and put them back",
    RunLevels};

}  // namespace

}  // namespace bw
