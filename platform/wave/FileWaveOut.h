// FileWaveOut: the simulated radio's transmitter. Everything played goes
// into a 16-bit PCM WAV file at the device format, paced as a sound card
// would play it. The file is complete (sizes written) after Close.
#pragma once

#include <sndfile.h>

#include <string>

#include "platform/CHandle.h"
#include "platform/wave/PacedWaveOut.h"

namespace bw {

class FileWaveOut final : public PacedWaveOut {
 public:
  explicit FileWaveOut(std::string path) : path_(std::move(path)) {}
  ~FileWaveOut() override { Close(); }
  const std::string& Path() const { return path_; }

 protected:
  Status OpenSink(const WaveFormat& format) override;
  void Consume(std::span<const std::byte> data) override;
  void CloseSink() override;

 private:
  std::string path_;
  CHandle<SNDFILE, sf_close> file_;
};

}  // namespace bw
