// tarnhollow-tool play: what the announcement player feeds into its
// channel for a sound file, and where it marks natural pauses.
#include <cstdio>

#include "app/tool/ChannelOutput.h"
#include "app/tool/ToolArgs.h"
#include "app/tool/ToolCommand.h"
#include "audio/ChannelCapture.h"
#include "audio/SoundFilePlayer.h"
#include "platform/VirtualTimeLoop.h"

namespace bw {

namespace {

constexpr char kUsage[] = "FILE OUT.wav [--rate HZ] [--watch]";

int RunPlay(int argc, char** argv) {
  ToolArgs args(argc, argv, {"rate"}, {"watch"});
  if (!args.Error().empty())
    return ToolArgs::Fail("play", args.Error(), kUsage);
  if (args.Positional().size() != 2)
    return ToolArgs::Fail("play", "expected FILE and OUT.wav", kUsage);
  const auto rate = args.Number("rate", 11025, 1000, 192000);
  if (!rate) return ToolArgs::Fail("play", args.Error(), kUsage);
  const std::string& file = args.Positional()[0];

  // The player runs as in the station, into a channel that is never full.
  VirtualTimeLoop loop;
  ChannelCapture channel;
  SoundFilePlayer player(loop, static_cast<int>(*rate));
  if (player.Play(file, &channel, args.Has("watch")) != 0) {
    std::fprintf(stderr, "tarnhollow-tool play: cannot open %s for reading\n",
                 file.c_str());
    return 1;
  }
  loop.Settle();  // the worker runs to its end
  player.Stop();
  // A file the player cannot play (not a sound file it reads, damaged, an
  // empty data chunk) ends cleanly in the station: the channel gets no
  // audio and its end mark. For the owner who asked what it plays, that is
  // bad input: said as such, with no output written.
  if (channel.Samples().empty()) {
    std::fprintf(stderr,
                 "tarnhollow-tool play: %s gives no audio (not a sound file "
                 "the player reads, damaged, or empty); nothing written\n",
                 file.c_str());
    return 1;
  }
  // Without --watch the player marks nothing, so nothing is printed.
  return WriteChannelOutput("play", args.Positional()[1],
                            static_cast<int>(*rate), channel,
                            /*print_marks=*/true);
}

const ToolCommand kCommand{
    "play", kUsage,
    "write what the announcement player plays of FILE; with --watch, "
    "print the time of each block marked as a natural pause",
    RunPlay};

}  // namespace

}  // namespace bw
