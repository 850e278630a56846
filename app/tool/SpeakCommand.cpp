// tarnhollow-tool speak: what the speech client feeds into its channel for
// a text file, and where each sentence starts.
#include <cstdio>
#include <cstdlib>

#include "app/tool/ChannelOutput.h"
#include "app/tool/ToolArgs.h"
#include "app/tool/ToolCommand.h"
#include "audio/ChannelWavFile.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/wave/ReadableFile.h"
#include "resources/MessageTable.h"
#include "speech/ParlerinLibrary.h"
#include "speech/SpeechClient.h"

namespace bw {

namespace {

constexpr char kUsage[] = "TEXTFILE OUT.wav [--rate HZ]";

int Fail(const std::string& message) {
  std::fprintf(stderr, "tarnhollow-tool speak: %s\n", message.c_str());
  return 1;
}

// The first function the client needs that `library` does not export, or
// nullptr: a file that is some other library gives this, not "no voice".
const char* MissingFunction(const ParlerinLibrary& library) {
  if (!library.set_callback_and_format) return "SetCallbackAndFormat";
  if (!library.talk_create) return "ParlerinTalkCreate";
  if (!library.talk_release) return "ParlerinTalkRelease";
  if (!library.talk_say) return "ParlerinTalkSay";
  return nullptr;
}

int RunSpeak(int argc, char** argv) {
  ToolArgs args(argc, argv, {"rate"});
  if (!args.Error().empty())
    return ToolArgs::Fail("speak", args.Error(), kUsage);
  if (args.Positional().size() != 2) {
    return ToolArgs::Fail("speak", "expected TEXTFILE and OUT.wav", kUsage);
  }
  const auto rate = args.Number("rate", 11025, 4000, 96000);
  if (!rate) return ToolArgs::Fail("speak", args.Error(), kUsage);
  const std::string& file = args.Positional()[0];

  const std::string library = ParlerinLibrary::DefaultPath();
  if (auto loaded = ParlerinLibrary::Load(library); !loaded.IsOk()) {
    const Status& e = loaded.Error();
    return Fail(FormatMessage(e.Key(), e.Insert(1), e.Insert(2)));
  } else if (const char* missing = MissingFunction(*loaded)) {
    return Fail(FormatMessage("kSpeechLibraryIncomplete", library, missing));
  }
  VirtualTimeLoop loop;
  ChannelWavFile channel;
  SpeechClient client(loop, static_cast<int>(*rate), library);
  if (!client.IsAvailable()) {
    // The library speaks with the voice PARLERIN_VOICE names, or its own.
    const char* voice = std::getenv("PARLERIN_VOICE");
    return Fail(FormatMessage("kSpeechVoiceMissing",
                              voice && *voice ? voice : "(default)"));
  }
  if (!ReadableFile::Open(file).IsOk())
    return Fail("cannot open " + file + " for reading");
  if (Status opened =
          channel.Open(args.Positional()[1], static_cast<int>(*rate));
      !opened.IsOk()) {
    return ChannelOutputFailed("speak", opened);
  }
  if (client.Speak(file, &channel) != 0)
    return Fail("cannot open " + file + " for reading");
  // The worker runs to its end, or waits at a file that reached the size
  // limit; either way it is stopped here.
  loop.Settle();
  client.Stop();
  return FinishChannelOutput("speak", static_cast<int>(*rate), channel,
                             /*print_marks=*/true);
}

const ToolCommand kCommand{
    "speak", kUsage,
    "write what the speech client says for TEXTFILE and print the time "
    "of each sentence start",
    RunSpeak};

}  // namespace

}  // namespace bw
