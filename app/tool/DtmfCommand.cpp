// tarnhollow-tool dtmf: the keys the station's DTMF decoder hears in a file.
#include <cstdio>

#include "app/tool/ToolCommand.h"
#include "dsp/DtmfTool.h"

namespace bw {

namespace {
int RunDtmf(int argc, char** argv) {
  return RunDtmfTool(argc, argv, stdout, stderr);
}

const ToolCommand kDtmf{
    "dtmf", kDtmfToolUsage,
    "the DTMF keys the decoder hears in a mono 16-bit sound file, "
    "with the time of each",
    RunDtmf};
}  // namespace

}  // namespace bw
