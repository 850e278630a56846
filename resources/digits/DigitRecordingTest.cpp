// The spoken-digit recording as shipped: its file layout byte for byte,
// its label list, and that every label's span holds one clean word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace bw {

namespace {

constexpr int kRate = 11025;

std::string ReadFile(const std::string& name) {
  const char* root = std::getenv("BW_SOURCE_DIR");
  const std::string path =
      std::string(root != nullptr ? root : ".") + "/resources/digits/" + name;
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Le(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

struct Clip {
  std::string label;
  int start_ms;
  int end_ms;
};

class DigitRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wav_ = ReadFile("digits.wav");
    text_ = ReadFile("digits.txt");
    ASSERT_GT(wav_.size(), 58u) << "digits.wav is missing";
    ASSERT_FALSE(text_.empty()) << "digits.txt is missing";
    data_size_ = Le(wav_, 54, 4);
    for (size_t i = 58; i < std::min<size_t>(wav_.size(), 58 + data_size_); ++i)
      samples_.push_back(static_cast<unsigned char>(wav_[i]) - 128);
    // Split as the read-back does: at spaces, commas, CR and LF.
    std::string fields = text_;
    std::replace_if(
        fields.begin(), fields.end(),
        [](char c) { return c == ',' || c == '\r' || c == '\n'; }, ' ');
    std::istringstream in(fields);
    Clip clip;
    while (in >> clip.label >> clip.start_ms >> clip.end_ms)
      clips_.push_back(clip);
  }

  // The samples of a clip, as the read-back cuts them.
  std::vector<int> Span(const Clip& clip) const {
    const size_t first = static_cast<size_t>(kRate) * clip.start_ms / 1000;
    const size_t last = static_cast<size_t>(kRate) * clip.end_ms / 1000;
    return {
        samples_.begin() + static_cast<long>(first),
        samples_.begin() + static_cast<long>(std::min(last, samples_.size()))};
  }

  std::string wav_, text_;
  uint32_t data_size_ = 0;
  std::vector<int> samples_;  // centred on 0, -128..127
  std::vector<Clip> clips_;
};

int Peak(const std::vector<int>& s, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i)
    peak = std::max(peak, std::abs(s[i]));
  return peak;
}

// The voice's pitch in 30 ms frames of speech (autocorrelation, 60 to
// 250 Hz); quiet frames are left out.
std::vector<double> Pitch(const std::vector<int>& s) {
  constexpr size_t kFrame = kRate * 3 / 100;
  std::vector<double> pitch;
  for (size_t at = 0; at + kFrame <= s.size(); at += kFrame) {
    double energy = 0;
    for (size_t i = at; i < at + kFrame; ++i) energy += s[i] * s[i];
    if (energy < kFrame * 64.0) continue;
    double best = 0;
    int best_lag = 0;
    for (int lag = kRate / 250; lag <= kRate / 60; ++lag) {
      double c = 0;
      for (size_t i = at; i + lag < at + kFrame; ++i) c += s[i] * s[i + lag];
      if (c > best) best = c, best_lag = lag;
    }
    if (best_lag > 0) pitch.push_back(static_cast<double>(kRate) / best_lag);
  }
  return pitch;
}

TEST_F(DigitRecordingTest, FileLayoutIsEightBitMonoAt11025) {
  EXPECT_EQ(0, wav_.compare(0, 4, "RIFF"));
  EXPECT_EQ(wav_.size() - 8, Le(wav_, 4, 4));
  EXPECT_EQ(0, wav_.compare(8, 8, "WAVEfmt "));
  EXPECT_EQ(18u, Le(wav_, 16, 4));
  EXPECT_EQ(1u, Le(wav_, 20, 2)) << "PCM";
  EXPECT_EQ(1u, Le(wav_, 22, 2)) << "channels";
  EXPECT_EQ(11025u, Le(wav_, 24, 4)) << "rate";
  EXPECT_EQ(11025u, Le(wav_, 28, 4)) << "bytes per second";
  EXPECT_EQ(1u, Le(wav_, 32, 2)) << "block align";
  EXPECT_EQ(8u, Le(wav_, 34, 2)) << "bits";
  EXPECT_EQ(0u, Le(wav_, 36, 2)) << "extra size";
  EXPECT_EQ(0, wav_.compare(38, 4, "fact"));
  EXPECT_EQ(4u, Le(wav_, 42, 4));
  EXPECT_EQ(data_size_, Le(wav_, 46, 4)) << "fact holds the sample count";
  EXPECT_EQ(0, wav_.compare(50, 4, "data"));
  EXPECT_EQ(58 + data_size_ + data_size_ % 2, wav_.size())
      << "data, then a pad byte when odd, and nothing else";
}

TEST_F(DigitRecordingTest, LabelListHasTheTwentyClipsInOrder) {
  std::vector<std::string> labels;
  for (const Clip& c : clips_) labels.push_back(c.label);
  const std::vector<std::string> expected = {
      "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",
      "0.", "1.", "2.", "3.", "4.", "5.", "6.", "7.", "8.", "9."};
  EXPECT_EQ(expected, labels);

  // Lines end in CR LF, and an empty line closes the list.
  for (size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == '\n') {
      ASSERT_TRUE(i > 0 && text_[i - 1] == '\r') << "bare LF at " << i;
    }
  }
  EXPECT_GE(text_.size(), 4u);
  EXPECT_EQ("\r\n\r\n", text_.substr(text_.size() - 4));
}

TEST_F(DigitRecordingTest, ClipsFollowEachOtherAndFitTheData) {
  ASSERT_FALSE(clips_.empty());
  int previous_end = 0;
  for (const Clip& c : clips_) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(previous_end, c.start_ms);
    EXPECT_LT(c.start_ms, c.end_ms);
    // Starts and ends fall on whole samples, so no cut shares a sample.
    EXPECT_EQ(0, c.start_ms * kRate % 1000);
    EXPECT_EQ(0, c.end_ms * kRate % 1000);
    previous_end = c.end_ms;
  }
  EXPECT_EQ(data_size_, static_cast<uint32_t>(previous_end) * kRate / 1000);
}

TEST_F(DigitRecordingTest, EverySpanHoldsOneWordFramedBySilence) {
  constexpr size_t k10ms = kRate / 100;
  for (const Clip& c : clips_) {
    SCOPED_TRACE(c.label);
    const std::vector<int> span = Span(c);
    ASSERT_GT(span.size(), 30 * k10ms);
    // Loud enough to be heard next to the station's other sounds...
    EXPECT_GT(Peak(span, 0, span.size()), 48);
    double energy = 0;
    for (const int v : span) energy += v * v;
    EXPECT_GT(std::sqrt(energy / static_cast<double>(span.size())), 8.0);
    // ...silent at both ends, so a cut never clicks and two digits read
    // back one after the other do not run together.
    EXPECT_LE(Peak(span, 0, k10ms), 1);
    EXPECT_LE(Peak(span, span.size() - 8 * k10ms, span.size()), 1);
    // One word: its sound lasts 0.2 to 0.7 s.
    size_t first = 0, last = 0;
    for (size_t i = 0; i < span.size(); ++i) {
      if (std::abs(span[i]) > 4) {
        if (first == 0) first = i;
        last = i;
      }
    }
    EXPECT_GT(last - first, 20 * k10ms);
    EXPECT_LT(last - first, 70 * k10ms);
  }
}

TEST_F(DigitRecordingTest, PlainDigitsRiseAtTheEndAndPeriodFormsFall) {
  for (const Clip& c : clips_) {
    SCOPED_TRACE(c.label);
    const std::vector<double> pitch = Pitch(Span(c));
    ASSERT_GE(pitch.size(), 4u);
    const double end_slope = pitch.back() - pitch[pitch.size() - 4];
    if (c.label.back() == '.') {
      EXPECT_LT(end_slope, 0) << "a final digit should fall";
    } else {
      EXPECT_GT(end_slope, 0) << "a digit inside a number should stay up";
    }
  }
}

}  // namespace

}  // namespace bw
