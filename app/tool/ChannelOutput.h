// What a source fed into its channel, written out by the tool's play,
// speak and readback commands: the samples as a WAV file, and optionally
// the time of each block marked as a pause, one line per mark. Speech is
// streamed into its file as it comes (ChannelWavFile); the others keep
// what they decode (ChannelCapture) and write it at the end.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "audio/ChannelCapture.h"
#include "audio/ChannelWavFile.h"
#include "audio/WavFile.h"
#include "resources/MessageTable.h"

namespace bw {

inline int ChannelOutputFailed(const char* command, const Status& failure) {
  std::fprintf(
      stderr, "tarnhollow-tool %s: %s\n", command,
      FormatMessage(failure.Key(), failure.Insert(1), failure.Insert(2))
          .c_str());
  return 1;
}

inline void PrintPauseMarks(const std::vector<size_t>& marks, int rate) {
  for (size_t at : marks) {
    std::printf("%.3f\n", static_cast<double>(at) / static_cast<double>(rate));
  }
}

// Completes a streamed output. Returns the command's exit code: 0, or 1
// after a message on stderr (the file then holds what fitted).
inline int FinishChannelOutput(const char* command, int rate,
                               ChannelWavFile& channel, bool print_marks) {
  const Status closed = channel.Close();
  if (!closed.IsOk()) return ChannelOutputFailed(command, closed);
  if (print_marks) PrintPauseMarks(channel.PauseMarks(), rate);
  return 0;
}

// Returns the command's exit code: 0, or 1 after a message on stderr.
inline int WriteChannelOutput(const char* command, const std::string& path,
                              int rate, const ChannelCapture& channel,
                              bool print_marks) {
  const Status written = WriteWavFile(path, rate, channel.Samples());
  if (!written.IsOk()) return ChannelOutputFailed(command, written);
  if (print_marks) PrintPauseMarks(channel.PauseMarks(), rate);
  return 0;
}

}  // namespace bw
