#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "speechlib/SayOutput.h"
#include "speechlib/Talk.h"

namespace bw::parlerin {

namespace {

constexpr int kEngineRate = 22050;

struct Host {
  std::vector<int16_t> audio;
  std::vector<size_t> boundaries;  // audio samples heard before each
  int stop_at_audio_message = -1;
  int audio_messages = 0;
};

int32_t Hear(void* context, int32_t message, const void* data,
             uint32_t length) {
  Host& host = *static_cast<Host*>(context);
  if (message == PARLERIN_MSG_SENTENCE) {
    host.boundaries.push_back(host.audio.size());
    return 1;
  }
  const auto* samples = static_cast<const int16_t*>(data);
  host.audio.insert(host.audio.end(), samples, samples + length / 2);
  // The old count is compared and then raised, so 0 refuses the first audio message, while the
  // default of -1 matches none.
  return host.audio_messages++ == host.stop_at_audio_message ? 0 : 1;
}

HostLinkSnapshot LinkAt(Host& host, uint32_t rate) {
  HostLinkSnapshot link;
  link.callback = Hear;
  link.context = &host;
  link.format = {1, 1, rate, 2 * rate, 2, 16, 0};
  return link;
}

// 100 ms of silence, then a 1 kHz tone: a sentence starts at the step.
std::vector<int16_t> Silence() {
  return std::vector<int16_t>(kEngineRate / 10);
}
std::vector<int16_t> Tone() {
  std::vector<int16_t> tone(kEngineRate / 10);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<int16_t>(
        16000 *
        std::sin(2 * M_PI * 1000.0 * static_cast<double>(i) / kEngineRate));
  return tone;
}

int Peak(const std::vector<int16_t>& audio, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, audio.size()); ++i)
    peak = std::max(peak, std::abs(static_cast<int>(audio[i])));
  return peak;
}

TEST(SayOutputTest, BoundaryLandsWhereTheSentenceStartsAtEveryRate) {
  constexpr uint32_t kRates[] = {8000, 11025, 16000, 22050, 44100};
  for (const uint32_t rate : kRates) {
    SCOPED_TRACE(rate);
    Host host;
    Talk talk;
    SayOutput out(talk, LinkAt(host, rate));
    ASSERT_TRUE(out.Start(kEngineRate));
    // The engine delivers in odd-sized pieces; the step sits inside one.
    const std::vector<int16_t> silence = Silence();
    const std::vector<int16_t> tone = Tone();
    // Splits the 2205 silent samples into 1000 and 1205, so the boundary depends on the running
    // total and not on the size of one piece.
    ASSERT_TRUE(out.OnAudio({silence.data(), 1000}));
    ASSERT_TRUE(out.OnAudio({silence.data() + 1000, silence.size() - 1000}));
    ASSERT_TRUE(out.OnSentence());
    ASSERT_TRUE(out.OnAudio(tone));
    ASSERT_TRUE(out.Finish());

    ASSERT_EQ(1u, host.boundaries.size());
    const size_t at = host.boundaries[0];
    // At 11025 Hz, 100 ms is 1102.5 samples and the boundary rounds to 1103. Half a sample is
    // therefore the largest expected error.
    EXPECT_NEAR(rate / 10.0, static_cast<double>(at), 0.51);  // at 100 ms
    EXPECT_NEAR(rate / 5.0, static_cast<double>(host.audio.size()), 2.0);
    // The converted step is where the boundary says: quiet up to 2 ms
    // before it, loud from 2 ms after it.
    const size_t ms2 = rate / 500;
    EXPECT_LT(Peak(host.audio, 0, at - ms2), 500);
    EXPECT_GT(Peak(host.audio, at + ms2, at + 10 * ms2), 12000);
    // The talk's position is in bytes, two for each sample the host heard.
    EXPECT_EQ(2 * host.audio.size(), [&] {
      uint64_t position = 0;
      talk.Seek(0, PARLERIN_SEEK_CUR, &position);
      return position;
    }());
  }
}

TEST(SayOutputTest, BoundariesAtTheStartAndTheEndKeepTheirPlace) {
  // 11025 Hz goes through the resampler, while 22050 Hz equals the engine rate and is passed
  // straight through.
  for (const uint32_t rate : {11025u, 22050u}) {
    SCOPED_TRACE(rate);
    Host host;
    Talk talk;
    SayOutput out(talk, LinkAt(host, rate));
    ASSERT_TRUE(out.Start(kEngineRate));
    const std::vector<int16_t> tone = Tone();
    ASSERT_TRUE(out.OnSentence());
    ASSERT_TRUE(out.OnAudio(tone));
    // No audio follows this boundary, and rounding may put it past the last converted sample.
    // Finish must still send it, after all the audio.
    ASSERT_TRUE(out.OnSentence());
    ASSERT_TRUE(out.Finish());
    ASSERT_EQ(2u, host.boundaries.size());
    EXPECT_EQ(0u, host.boundaries[0]);
    EXPECT_EQ(host.audio.size(), host.boundaries[1]);
  }
}

TEST(SayOutputTest, HostAnsweringZeroEndsTheStream) {
  Host host;
  host.stop_at_audio_message = 0;
  Talk talk;
  // At the engine's own rate no filter holds samples back, so the callback runs, and its refusal
  // shows, within this one OnAudio call.
  SayOutput out(talk, LinkAt(host, 22050));
  ASSERT_TRUE(out.Start(kEngineRate));
  const std::vector<int16_t> tone = Tone();
  EXPECT_FALSE(out.OnAudio(tone));
}

TEST(SayOutputTest, RefusesFormatsItCannotRender) {
  Host host;
  Talk talk;
  HostLinkSnapshot link = LinkAt(host, 11025);
  // Only the channel count differs from a good link, so Start must fail because of it.
  link.format.channels = 2;
  SayOutput out(talk, link);
  EXPECT_FALSE(out.Start(kEngineRate));
}

}  // namespace

}  // namespace bw::parlerin
