// tarnhollow-tool readback: how the autopatch reads a telephone number
// back, spoken from the built-in digit recording.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/tool/ChannelOutput.h"
#include "app/tool/ToolArgs.h"
#include "app/tool/ToolCommand.h"
#include "audio/ChannelCapture.h"
#include "audio/ClipSpeaker.h"
#include "audio/ReadbackText.h"
#include "platform/VirtualTimeLoop.h"

namespace bw {

namespace {

constexpr char kUsage[] = "NUMBER OUT.wav [--rate HZ]";

// For failures while running, which get a message and exit code 1. Mistakes in the arguments go
// through ToolArgs::Fail, which is given the usage text as well.
int Fail(const std::string& message) {
  std::fprintf(stderr, "tarnhollow-tool readback: %s\n", message.c_str());
  return 1;
}

int RunReadback(int argc, char** argv) {
  ToolArgs args(argc, argv, {"rate"});
  if (!args.Error().empty())
    return ToolArgs::Fail("readback", args.Error(), kUsage);
  if (args.Positional().size() != 2) {
    return ToolArgs::Fail("readback", "expected NUMBER and OUT.wav", kUsage);
  }
  const auto rate = args.Number("rate", 11025, 1000, 192000);
  if (!rate) return ToolArgs::Fail("readback", args.Error(), kUsage);
  const std::string& number = args.Positional()[0];
  if (std::none_of(number.begin(), number.end(),
                   [](unsigned char c) { return std::isdigit(c); })) {
    return ToolArgs::Fail("readback",
                          "NUMBER has no digits: \"" + number + "\"", kUsage);
  }

  VirtualTimeLoop loop;
  ChannelCapture channel;
  ClipSpeaker speaker(loop);
  if (!speaker.Load())
    return Fail("the built-in digit recording cannot be read");
  const std::string text = ReadbackText(number);
  speaker.Start(text, &channel, static_cast<int>(*rate));
  loop.Settle();  // the worker runs to its end
  speaker.Stop();

  const int written =
      WriteChannelOutput("readback", args.Positional()[1],
                         static_cast<int>(*rate), channel, false);
  if (written == 0) std::printf("%s\n", text.c_str());
  return written;
}

const ToolCommand kCommand{
    "readback", kUsage,
    "write the read-back of a dialled telephone NUMBER and print its text",
    RunReadback};

}  // namespace

}  // namespace bw
