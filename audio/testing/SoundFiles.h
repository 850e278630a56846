// Test helpers for the sound-file players: temporary files that remove
// themselves, sound files written by libsndfile in any of its formats,
// and the committed files in audio/testdata/.
#pragma once

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/CHandle.h"
#include "platform/testing/TempFolder.h"

namespace bw {

// A path in a temporary folder of its own, removed with the folder when
// the object goes. `name` ends with the extension the test needs.
class TempPath {
 public:
  explicit TempPath(const std::string& name)
      : folder_("players"), path_(folder_.File(name)) {}
  TempPath(const TempPath&) = delete;
  TempPath& operator=(const TempPath&) = delete;
  const std::string& str() const { return path_; }
  operator const std::string&() const { return path_; }

 private:
  TempFolder folder_;
  std::string path_;
};

// Writes interleaved 16-bit `samples` with libsndfile; `format` is an
// SF_FORMAT_... container and encoding. False when libsndfile refuses.
inline bool WriteSoundFile(const std::string& path, int format, int rate,
                           int channels, const std::vector<int16_t>& samples) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  const CHandle<SNDFILE, sf_close> file(
      sf_open(path.c_str(), SFM_WRITE, &info));
  SNDFILE* f = file.get();
  if (!f) return false;
  const sf_count_t n = static_cast<sf_count_t>(samples.size());
  bool ok;
  const int sub = format & SF_FORMAT_SUBMASK;
  if (sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE) {
    // libsndfile stores shorts in float files unscaled; give it the
    // normalised values instead.
    std::vector<double> d(samples.begin(), samples.end());
    for (double& v : d) v /= 32768.0;
    ok = sf_write_double(f, d.data(), n) == n;
  } else {
    ok = sf_write_short(f, samples.data(), n) == n;
  }
  return ok;
}

inline bool WriteMonoWav(const std::string& path, int rate,
                         const std::vector<int16_t>& samples) {
  return WriteSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 1,
                        samples);
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A file of audio/testdata/ (made by make-mp3s.sh there).
inline std::string TestDataPath(const std::string& name) {
  const char* root = std::getenv("BW_SOURCE_DIR");
  return std::string(root ? root : ".") + "/audio/testdata/" + name;
}

// `seconds` of samples that are never 0 and change every sample, so any
// loss, repetition or reordering shows.
inline std::vector<int16_t> NonZeroRamp(size_t count, int16_t base = 1) {
  std::vector<int16_t> s(count);
  for (size_t i = 0; i < count; ++i)
    s[i] = static_cast<int16_t>(base + static_cast<int>(i % 20000));
  return s;
}

}  // namespace bw
