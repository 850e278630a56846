// FileWaveIn: the simulated radio's receiver. Records a sound file (any
// that libsndfile reads), paced as a card would record it, and silence
// once the file has ended. Each Open starts the file from the beginning.
//
// Formats: the device records 16-bit mono. A file with several channels is
// mixed down to mono (the mean of its channels, truncated toward zero). A
// file at another rate than the one asked for is refused without mapping
// (kWaveFormatNotSupported); with mapping the device records at the file's
// own rate, as a card that runs only that rate, and Format() says so:
// the owner converts, exactly as for such a card.
#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

#include "platform/CHandle.h"
#include "platform/wave/PacedWaveIn.h"

namespace bw {

class FileWaveIn final : public PacedWaveIn {
 public:
  explicit FileWaveIn(std::string path) : path_(std::move(path)) {}
  ~FileWaveIn() override { Close(); }
  const std::string& Path() const { return path_; }
  // True once every sample of the file has been recorded.
  bool Finished() const { return finished_; }

 protected:
  Result<WaveFormat> OpenSource(const WaveFormat& asked,
                                bool allow_mapping) override;
  void Produce(std::span<std::byte> out) override;
  void CloseSource() override;

 private:
  std::string path_;
  CHandle<SNDFILE, sf_close> file_;
  int file_channels_ = 1;
  sf_count_t remaining_ = 0;  // frames not yet recorded
  bool finished_ = false;
  std::vector<short> frames_;  // one read, interleaved
};

}  // namespace bw
