// FileWaveIn: the simulated radio's receiver. Records a sound file (WAV,
// MP3 and the others the announcement player reads, see
// SoundFileDecoder.h; a name without a known extension is tried with
// libsndfile), paced as a card would record it, and silence once the file
// has ended. Each Open starts the file from the beginning.
//
// Formats: the device records 16-bit mono. A file with several channels is
// mixed down to mono (the mean of its channels, truncated toward zero). A
// file at another rate than the one asked for is refused without mapping
// (kWaveFormatNotSupported); with mapping the device records at the file's
// own rate, as a card that runs only that rate, and Format() says so:
// the owner converts, exactly as for such a card. A file that cannot be
// opened or decoded is kCannotReadSoundFile (%1 the path, %2 why).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/wave/PacedWaveIn.h"
#include "platform/wave/SoundFileDecoder.h"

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
  std::unique_ptr<SoundFileDecoder> decoder_;
  bool finished_ = false;
  std::vector<int16_t> piece_;  // one read of the decoder
};

}  // namespace bw
