// tarnhollow-tool tone: the exact samples of a courtesy or test tone.
#include <cstdio>

#include "app/tool/ToolArgs.h"
#include "app/tool/ToolCommand.h"
#include "audio/ToneGenerator.h"
#include "audio/WavFile.h"
#include "platform/VirtualTimeLoop.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {

constexpr char kUsage[] = "PITCH MS OUT.wav [--rate HZ]";

int RunTone(int argc, char** argv) {
  ToolArgs args(argc, argv, {"rate"});
  if (!args.Error().empty())
    return ToolArgs::Fail("tone", args.Error(), kUsage);
  if (args.Positional().size() != 3) {
    return ToolArgs::Fail("tone", "expected PITCH, MS and OUT.wav", kUsage);
  }
  const auto pitch = args.Parse(args.Positional()[0], "PITCH", 1, 20000);
  const auto ms =
      pitch ? args.Parse(args.Positional()[1], "MS", 0, 600000) : std::nullopt;
  const auto rate =
      ms ? args.Number("rate", 11025, 1000, 192000) : std::nullopt;
  if (!rate) return ToolArgs::Fail("tone", args.Error(), kUsage);

  VirtualTimeLoop loop;
  ToneGenerator tone(loop);
  tone.Set(static_cast<int>(*pitch), static_cast<int>(*ms),
           static_cast<int>(*rate));
  Status written = WriteWavFile(args.Positional()[2], static_cast<int>(*rate),
                                tone.Samples());
  if (!written.IsOk()) {
    std::fprintf(
        stderr, "tarnhollow-tool tone: %s\n",
        FormatMessage(written.Key(), written.Insert(1), written.Insert(2))
            .c_str());
    return 1;
  }
  return 0;
}

const ToolCommand kCommand{"tone", kUsage,
                           "write the tone of PITCH Hz lasting MS milliseconds",
                           RunTone};

}  // namespace

}  // namespace bw
