#include <gtest/gtest.h>

#include <cmath>

#include "audio/CwGenerator.h"
#include "audio/ToneGenerator.h"
#include "audio/testing/MixerFixture.h"

namespace bw {

namespace {

using Samples = std::vector<int16_t>;

bool AllZero(const Samples& s, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    if (s.at(i) != 0) return false;
  }
  return true;
}

class CwGeneratorTest : public MixerFixture {
 protected:
  CwGenerator cw_{loop_};
};

TEST_F(CwGeneratorTest, UnitIsAFifthOfADitAtTwentyWpm) {
  // u = trunc(11025 / 16) = 689: a dit lasts 1.25 / W seconds.
  const Samples e = cw_.Render("E");
  ASSERT_EQ(e.size(), 689u * 4);  // tone, element gap, character gap of 2
  EXPECT_FALSE(AllZero(e, 0, 689));
  EXPECT_TRUE(AllZero(e, 689, 689 * 3));
}

TEST_F(CwGeneratorTest, WordSpaceAddsTwoUnitsOfItsOwn) {
  const Samples ee = cw_.Render("E E");
  const Samples e = cw_.Render("E");
  ASSERT_EQ(ee.size(), 2 * e.size() + 2 * 689);
  EXPECT_TRUE(AllZero(ee, 689, 689 + 1378 + 1378));
  EXPECT_TRUE(
      std::equal(e.begin(), e.end(), ee.end() - static_cast<long>(e.size())));
}

TEST_F(CwGeneratorTest, DahIsThreeUnitsAndCharactersFollowTheTable) {
  const Samples t = cw_.Render("T");
  ASSERT_EQ(t.size(), 689u * 6);
  EXPECT_TRUE(AllZero(t, 3 * 689, 3 * 689));
  EXPECT_NE(t[3 * 689 - 2], 0);
  struct Case {
    char c;
    const char* code;
  };
  const Case cases[] = {{'a', ".-"},     {'0', "-----"},  {'.', ".-.-.-"},
                        {'?', "..--.."}, {'\\', "-..-."}, {'/', "-..-."},
                        {'#', "-....-"}, {'&', ".-..."},  {'@', ".-.-"},
                        {' ', ""},       {'!', ""},       {']', ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    ASSERT_NE(CwGenerator::Code(c.c), nullptr);
    EXPECT_STREQ(CwGenerator::Code(c.c), c.code);
  }
}

TEST_F(CwGeneratorTest, CaseDoesNotMatterAndCharactersPastTheTableVanish) {
  EXPECT_EQ(cw_.Render("ab"), cw_.Render("AB"));
  EXPECT_TRUE(cw_.Render("^_`{\n\t").empty());  // not even a gap
  EXPECT_EQ(cw_.Render("!").size(), 2u * 689);  // no elements, still a gap
}

TEST_F(CwGeneratorTest, SamplesFollowTheSineAndTheEnvelope) {
  const double k = 11025.0 / 1000.0;
  // Default 3000 us rise: 33.075 samples; sample 10 is on the ramp.
  const Samples e = cw_.Render("E");
  const double rise = 3000 * 11025 * 1e-6;
  EXPECT_EQ(e[10], static_cast<int16_t>(std::trunc(
                       std::sin(10 / k * 6.283185307) *
                       std::sin(10 / rise * 1.57079632675) * 16384)));
  // Envelope 0: full amplitude from the first sample.
  cw_.Configure(0, 0, 0, 11025);  // zero keeps everything
  EXPECT_EQ(cw_.Envelope(), 3000);
  CwGenerator flat(loop_);
  flat.Configure(20, 1000, 0, 11025);
  // An envelope of 1 us is below one sample: as good as none.
  flat.Configure(0, 0, 1, 11025);
  const Samples f = flat.Render("E");
  EXPECT_EQ(f[1], static_cast<int16_t>(
                      std::trunc(std::sin(1 / k * 6.283185307) * 16384)));
  // A rise longer than half a dit is half a dit (344.5 samples).
  flat.Configure(0, 0, 100000, 11025);
  const Samples slow = flat.Render("E");
  EXPECT_EQ(slow[300], static_cast<int16_t>(std::trunc(
                           std::sin(300 / k * 6.283185307) *
                           std::sin(300 / 344.5 * 1.57079632675) * 16384)));
  EXPECT_EQ(slow[344 + 1], static_cast<int16_t>(std::trunc(
                               std::sin(345 / k * 6.283185307) * 16384)));
}

TEST_F(CwGeneratorTest, SpeedAndRateChangeTheUnit) {
  cw_.Configure(5, 0, 0, 8000);
  EXPECT_EQ(cw_.Render("E").size(), 4u * 2000);  // trunc(8000 / 4)
  cw_.Configure(30, 0, 0, 22050);
  EXPECT_EQ(cw_.Render("E").size(), 4u * 918);  // trunc(22050 / 24)
}

TEST_F(CwGeneratorTest, SentCwReachesTheDeviceSampleForSample) {
  OpenMixer(3);
  const Samples expected = cw_.Render("VVV DE N0CALL");
  cw_.Send("VVV DE N0CALL", mixer_, kCwChannel);
  loop_.RunFor(expected.size() * 1000 / kRate + 2000);
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kCwChannel), 1);
  const Samples played = Played();
  // An idle channel is heard after N - 1 passes; the queue's feeder waits
  // for room in 50 ms steps, so the audio starts after the silence of the
  // three blocks queued at open and two passes.
  const size_t start = 5 * kBlockSamples;
  ASSERT_GE(played.size(), start + expected.size());
  EXPECT_TRUE(AllZero(played, 0, start));
  EXPECT_TRUE(
      std::equal(expected.begin(), expected.end(), played.begin() + start));
  EXPECT_TRUE(AllZero(played, start + expected.size(),
                      played.size() - start - expected.size()));
}

TEST_F(CwGeneratorTest, EmptySendReportsTheChannelDoneAtTheNextPass) {
  OpenMixer(3);
  cw_.Send("", mixer_, kCwChannel);
  loop_.RunFor(98);  // the first block (1102 samples) returns at 99 ms
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kCwChannel), 0);
  loop_.RunFor(2);
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kCwChannel), 1);
}

TEST_F(CwGeneratorTest, ClearStopsTheSendingAndResetsTheChannel) {
  OpenMixer(3);
  cw_.Send("PARIS PARIS PARIS", mixer_, kCwChannel);
  loop_.RunFor(1000);
  cw_.Queue().Stop();
  cw_.Clear();
  EXPECT_EQ(cw_.Queue().QueuedBytes(), 0u);
  EXPECT_EQ(mixer_.PendingBytes(kCwChannel), 0);
  const size_t heard = Played().size();
  loop_.RunFor(3000);
  EXPECT_TRUE(AllZero(Played(), heard, Played().size() - heard));
}

TEST_F(CwGeneratorTest, StopEndsTheRetryWaitAtOnceAndStillMarksTheEnd) {
  OpenMixer(3);
  cw_.Send("PARIS", mixer_, kCwChannel);
  loop_.Settle();  // the feeder has filled the ring and waits
  const uint64_t now = loop_.Elapsed();
  cw_.Queue().Stop();
  EXPECT_EQ(loop_.Elapsed(), now);
  EXPECT_GT(cw_.Queue().QueuedBytes(), 0u);  // later blocks stay queued
  loop_.RunFor(100);
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kCwChannel), 1);
}

TEST_F(CwGeneratorTest, DestroyingTheGeneratorLeavesTheChannelAlone) {
  OpenMixer(3);
  {
    CwGenerator short_lived(loop_);
    short_lived.Send("PARIS", mixer_, kCwChannel);
    loop_.Settle();
  }
  loop_.Settle();
  // Stopped and cleared, but the target was forgotten first: the blocks in
  // the mixer stay, and only the feeder's end mark is reported, at a pass.
  EXPECT_GT(mixer_.PendingBytes(kCwChannel), 0);
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kCwChannel), 0);
  loop_.RunFor(100);
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kCwChannel), 1);
}

TEST_F(CwGeneratorTest, ToneLengthAndPitchFollowTheSettings) {
  ToneGenerator tone(loop_);
  tone.Set(500, 100, 11025);
  const Samples& s = tone.Samples();
  ASSERT_EQ(s.size(), 1102u);
  // Under a sample of envelope: full amplitude at both ends.
  EXPECT_EQ(s[1], static_cast<int16_t>(
                      std::trunc(std::sin(1 / 22.05 * 6.283185307) * 16384)));
  EXPECT_EQ(s[1101], static_cast<int16_t>(std::trunc(
                         std::sin(1101 / 22.05 * 6.283185307) * 16384)));
  tone.Set(1000, 0, 8000);
  EXPECT_TRUE(tone.Samples().empty());
  tone.Set(1000, -5, 8000);
  EXPECT_TRUE(tone.Samples().empty());
}

TEST_F(CwGeneratorTest, ToneStartPlaysItOnTheToneChannel) {
  OpenMixer(3);
  ToneGenerator tone(loop_);
  tone.Set(800, 250, kRate);
  tone.Start(mixer_, kToneChannel);
  loop_.RunFor(2000);
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kToneChannel), 1);
  const Samples played = Played();
  const size_t start = 5 * kBlockSamples;
  EXPECT_TRUE(std::equal(tone.Samples().begin(), tone.Samples().end(),
                         played.begin() + start));
}

}  // namespace

}  // namespace bw
