// tarnhollow-tool call: one call through a SIP account of the settings.
#include "app/tool/CallSession.h"
#include "app/tool/ToolCommand.h"

namespace bw {
namespace {

int RunCall(int argc, char** argv) { return RunCallSession(false, argc, argv); }

const ToolCommand kCall{
    "call", "ACCOUNT NUMBER --play IN.wav --record OUT.wav [--seconds N]",
    "calls NUMBER (or user@host) through a SIP account, plays IN.wav once "
    "answered, records the far end into OUT.wav and prints the line's events",
    RunCall};

}  // namespace
}  // namespace bw
