// tarnhollow-tool cw: the exact samples CW identification sends for a text.
#include <cstdio>

#include "app/tool/ToolArgs.h"
#include "app/tool/ToolCommand.h"
#include "audio/CwGenerator.h"
#include "audio/WavFile.h"
#include "platform/VirtualTimeLoop.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {

constexpr char kUsage[] =
    "TEXT OUT.wav [--rate HZ] [--wpm N] [--pitch HZ] [--envelope US]";

int RunCw(int argc, char** argv) {
  ToolArgs args(argc, argv, {"rate", "wpm", "pitch", "envelope"});
  if (!args.Error().empty()) return ToolArgs::Fail("cw", args.Error(), kUsage);
  if (args.Positional().size() != 2)
    return ToolArgs::Fail("cw", "expected TEXT and OUT.wav", kUsage);
  const auto rate =
      args.Number("rate", CwGenerator::kDefaultRate, 1000, 192000);
  const auto wpm = args.Number("wpm", CwGenerator::kDefaultSpeed, 1, 100);
  const auto pitch = args.Number("pitch", CwGenerator::kDefaultPitch, 1, 20000);
  const auto envelope =
      args.Number("envelope", CwGenerator::kDefaultEnvelope, 0, 1000000);
  if (!rate || !wpm || !pitch || !envelope)
    return ToolArgs::Fail("cw", args.Error(), kUsage);

  VirtualTimeLoop loop;  // the generator's queue is never started here
  CwGenerator cw(loop);
  cw.Configure(static_cast<int>(*wpm), static_cast<int>(*pitch), 0,
               static_cast<int>(*rate));
  // Zero means "keep" to Configure, but here it asks for no envelope.
  if (*envelope == 0) {
    cw.Configure(0, 0, 1, static_cast<int>(*rate));  // under a sample: none
  } else {
    cw.Configure(0, 0, static_cast<int>(*envelope), static_cast<int>(*rate));
  }
  const std::vector<int16_t> samples = cw.Render(args.Positional()[0]);
  Status written =
      WriteWavFile(args.Positional()[1], static_cast<int>(*rate), samples);
  if (!written.IsOk()) {
    std::fprintf(
        stderr, "tarnhollow-tool cw: %s\n",
        FormatMessage(written.Key(), written.Insert(1), written.Insert(2))
            .c_str());
    return 1;
  }
  return 0;
}

const ToolCommand kCommand{"cw", kUsage,
                           "write the CW the station sends for TEXT", RunCw};

}  // namespace

}  // namespace bw
