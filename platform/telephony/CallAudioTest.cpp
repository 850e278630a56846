#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/telephony/CallAudio.h"

namespace bw {
namespace {

std::vector<int16_t> Ramp(int from, int count) {
  std::vector<int16_t> v(static_cast<size_t>(count));
  std::iota(v.begin(), v.end(), static_cast<int16_t>(from));
  return v;
}

TEST(CallAudioTest, HeardSamplesComeOutInOrderAndOnlyOnce) {
  CallAudio audio;
  audio.AppendHeard(Ramp(1, 5));
  audio.AppendHeard(Ramp(6, 5));
  std::vector<int16_t> out(7);
  EXPECT_EQ(7u, audio.TakeHeard(out));
  EXPECT_EQ(Ramp(1, 7), out);
  EXPECT_EQ(3u, audio.TakeHeard(out));
  EXPECT_EQ(Ramp(8, 3), std::vector<int16_t>(out.begin(), out.begin() + 3));
  EXPECT_EQ(0u, audio.TakeHeard(out));
}

TEST(CallAudioTest, SentAudioIsPaddedWithSilence) {
  CallAudio audio;
  audio.AppendSent(Ramp(100, 3));
  std::vector<int16_t> out(6, 7);
  EXPECT_EQ(3u, audio.TakeSent(out));
  EXPECT_EQ((std::vector<int16_t>{100, 101, 102, 0, 0, 0}), out);
  EXPECT_EQ(0u, audio.TakeSent(out));
  EXPECT_EQ(std::vector<int16_t>(6, 0), out);
}

TEST(CallAudioTest, AFullQueueDropsTheOldestSamples) {
  struct Case {
    const char* what;
    std::vector<int> appends;  // sizes appended one after another
    int first_kept;            // the ramp's value that comes out first
  };
  const Case cases[] = {
      {"exactly full keeps all", {4, 6}, 1},
      {"one over drops the first", {4, 7}, 2},
      {"one append larger than the queue keeps its end", {25}, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CallAudio audio(10);
    int next = 1;
    for (int n : c.appends) {
      audio.AppendHeard(Ramp(next, n));
      next += n;
    }
    std::vector<int16_t> out(20);
    const size_t n = audio.TakeHeard(out);
    EXPECT_EQ(static_cast<size_t>(next - c.first_kept), n);
    EXPECT_EQ(c.first_kept, out[0]);
    EXPECT_EQ(next - 1, out[n - 1]);
  }
}

TEST(CallAudioTest, ClearEmptiesBothDirections) {
  CallAudio audio;
  audio.AppendHeard(Ramp(1, 4));
  audio.AppendSent(Ramp(1, 4));
  audio.Clear();
  std::vector<int16_t> out(4);
  EXPECT_EQ(0u, audio.TakeHeard(out));
  EXPECT_EQ(0u, audio.TakeSent(out));
}

}  // namespace
}  // namespace bw
