// tarnhollow-tool answer: waits for a call to a SIP account and answers it.
#include "app/tool/CallSession.h"
#include "app/tool/ToolCommand.h"

namespace bw {
namespace {

int RunAnswer(int argc, char** argv) {
  return RunCallSession(true, argc, argv);
}

const ToolCommand kAnswer{
    "answer", "ACCOUNT --play IN.wav --record OUT.wav [--seconds N] [--wait N]",
    "waits for a call to a SIP account (at most --wait seconds), answers "
    "it, plays IN.wav, records the far end into OUT.wav and prints the "
    "line's events",
    RunAnswer};

}  // namespace
}  // namespace bw
