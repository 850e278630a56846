// What a source fed into its channel, written out by the tool's play,
// speak and readback commands: the samples as a WAV file, and optionally
// the time of each block marked as a pause, one line per mark.
#pragma once

#include <cstdio>
#include <string>

#include "audio/ChannelCapture.h"
#include "audio/WavFile.h"
#include "resources/MessageTable.h"

namespace bw {

// Returns the command's exit code: 0, or 1 after a message on stderr.
inline int WriteChannelOutput(const char* command, const std::string& path,
                              int rate, const ChannelCapture& channel,
                              bool print_marks) {
  Status written = WriteWavFile(path, rate, channel.Samples());
  if (!written.IsOk()) {
    std::fprintf(
        stderr, "tarnhollow-tool %s: %s\n", command,
        FormatMessage(written.Key(), written.Insert(1), written.Insert(2))
            .c_str());
    return 1;
  }
  if (print_marks) {
    for (size_t at : channel.PauseMarks()) {
      std::printf("%.3f\n",
                  static_cast<double>(at) / static_cast<double>(rate));
    }
  }
  return 0;
}

}  // namespace bw
