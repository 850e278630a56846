#include <gtest/gtest.h>

#include <cmath>

#include "audio/OutputMixer.h"
#include "audio/testing/MixerFixture.h"

namespace bw {

namespace {

class OutputMixerTest : public MixerFixture {
 protected:
  // The first sample of the n-th block the device was given.
  int16_t BlockStart(int n) const {
    return Played().at(static_cast<size_t>(n) * kBlockSamples);
  }
  // Runs the mixer through `passes` buffer returns.
  void Passes(int passes) { loop_.RunFor(100 * passes); }
};

TEST_F(OutputMixerTest, OpenQueuesNSilentBlocksAndKeepsThemQueued) {
  OpenMixer(4);
  EXPECT_EQ(mixer_.SlotCount(), 4);
  EXPECT_EQ(mixer_.BlockBytes(), kBlock);
  EXPECT_EQ(Played().size(), 4u * kBlockSamples);
  Passes(10);
  EXPECT_EQ(Played().size(), 14u * kBlockSamples);  // one refill per return
  for (int16_t s : Played()) ASSERT_EQ(s, 0);
}

TEST_F(OutputMixerTest, BufferCountHasAFloorOfThree) {
  OpenMixer(0);
  EXPECT_EQ(mixer_.SlotCount(), 3);
}

TEST_F(OutputMixerTest, FirstWriteOfThreeBlocksToIdleChannelTakesOneBlock) {
  OpenMixer(3);
  const auto audio = Constant(100, 3 * kBlockSamples);
  EXPECT_EQ(
      mixer_.Write(kCwChannel, false, audio.data(), 3 * kBlock, false, false),
      kBlock);
  // Busy now and the write slot is the read slot: full.
  EXPECT_EQ(mixer_.Write(kCwChannel, false, audio.data() + kBlock, 2 * kBlock,
                         false, false),
            0);
  Passes(1);
  EXPECT_EQ(mixer_.Write(kCwChannel, false, audio.data() + kBlock, 2 * kBlock,
                         false, false),
            kBlock);
  EXPECT_EQ(mixer_.PendingBytes(kCwChannel), 2 * kBlock);
}

TEST_F(OutputMixerTest, IdleChannelIsHeardAfterNMinusOnePassesUnlessRestarted) {
  OpenMixer(3);
  const auto slow = Constant(111, kBlockSamples);
  const auto fast = Constant(222, kBlockSamples);
  mixer_.Write(kAnncChannel, false, slow.data(), kBlock, false, false);
  mixer_.Write(kRxChannel, true, fast.data(), kBlock, false, false);
  Passes(3);
  // Blocks 0-2 are the silence queued at Open; passes make blocks 3, 4, 5.
  EXPECT_EQ(BlockStart(3), 222);  // restart: the very next pass
  EXPECT_EQ(BlockStart(4), 0);
  EXPECT_EQ(BlockStart(5), 111);  // one slot behind the reader
}

struct MixCase {
  const char* what;
  int16_t a;  // channel 1 sample, gain ga
  double ga;
  int16_t b;  // channel 3 sample, gain gb
  double gb;
  int16_t expected;
};

constexpr MixCase kMixCases[] = {
    {"adds at unity gain", 1000, 1.0, -250, 1.0, 750},
    {"truncates toward zero", -3, 0.67, 0, 1.0, -2},
    {"truncates each channel before summing", 3, 0.5, 3, 0.5, 2},
    {"saturates high", 32767, 1.0, 32767, 1.0, 32767},
    {"saturates low", -32768, 1.0, -32768, 1.0, -32768},
    {"zero gain adds nothing", 32767, 0.0, 1234, 1.0, 1234},
};

TEST_F(OutputMixerTest, MixPassFollowsTheTable) {
  OpenMixer(3);
  int block = 3;
  for (const MixCase& c : kMixCases) {
    SCOPED_TRACE(c.what);
    mixer_.SetChannelGain(kCwChannel, c.ga);
    mixer_.SetChannelGain(kToneChannel, c.gb);
    const auto a = Constant(c.a, kBlockSamples);
    const auto b = Constant(c.b, kBlockSamples);
    ASSERT_EQ(mixer_.Write(kCwChannel, true, a.data(), kBlock, false, false),
              kBlock);
    ASSERT_EQ(mixer_.Write(kToneChannel, true, b.data(), kBlock, false, false),
              kBlock);
    Passes(1);
    EXPECT_EQ(BlockStart(block++), c.expected);
  }
}

TEST_F(OutputMixerTest, EndMarkIsReportedAtTheNextPassBeforeQueuedBlocksPlay) {
  OpenMixer(3);
  const auto audio = Constant(5, 2 * kBlockSamples);
  ASSERT_EQ(
      mixer_.Write(kToneChannel, true, audio.data(), 2 * kBlock, false, false),
      2 * kBlock);
  mixer_.Write(kToneChannel, false, nullptr, 0, true, false);
  Passes(1);
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kToneChannel), 1);
  EXPECT_EQ(mixer_.PendingBytes(kToneChannel), kBlock);  // still to be heard
  Passes(1);
  EXPECT_EQ(BlockStart(4), 5);
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kToneChannel), 1);
}

TEST_F(OutputMixerTest, ADataWriteClearsAPendingEndMark) {
  OpenMixer(3);
  const auto audio = Constant(5, kBlockSamples);
  mixer_.Write(kCwChannel, false, nullptr, 0, true, false);
  mixer_.Write(kCwChannel, true, audio.data(), kBlock, false, false);
  Passes(2);
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kCwChannel), 0);
}

TEST_F(OutputMixerTest, NotifyPostsAudioPauseWithTheMixerId) {
  OpenMixer(3);
  const auto audio = Constant(5, kBlockSamples);
  mixer_.Write(kAnncChannel, false, audio.data(), kBlock, false, true);
  loop_.Settle();
  ASSERT_EQ(CountMessages(WM_AUDIO_PAUSE, 0), 1);
  EXPECT_EQ(messages_.back().lparam, kTransmitMixer);
}

TEST_F(OutputMixerTest, ResetChannelEmptiesOneOrAllAndIgnoresOthers) {
  OpenMixer(3);
  const auto audio = Constant(9, kBlockSamples);
  mixer_.Write(kSigChannel, false, audio.data(), kBlock, false, false);
  mixer_.ResetChannel(6);
  mixer_.ResetChannel(-2);
  loop_.Settle();
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(mixer_.PendingBytes(kSigChannel), kBlock);
  mixer_.ResetChannel(-1);
  loop_.Settle();
  for (int c = 0; c < kChannelCount; ++c)
    EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, c), 1);
  EXPECT_EQ(mixer_.PendingBytes(kSigChannel), 0);
  Passes(3);
  for (int16_t s : Played()) ASSERT_EQ(s, 0);  // the reset block never plays
}

TEST_F(OutputMixerTest, OutOfRangeChannelsAreHarmless) {
  OpenMixer(3);
  const auto audio = Constant(9, kBlockSamples);
  EXPECT_EQ(mixer_.Write(6, false, audio.data(), kBlock, false, false), 0);
  EXPECT_EQ(mixer_.PendingBytes(-1), 0);
  mixer_.SetChannelGain(7, 3.0);
  EXPECT_EQ(mixer_.ChannelGain(7), 0.0);
}

TEST_F(OutputMixerTest, StoppedMixerSwallowsWrites) {
  const auto audio = Constant(9, kBlockSamples);
  EXPECT_EQ(mixer_.Write(kCwChannel, false, audio.data(), kBlock, false, false),
            kBlock);
  OpenMixer(3);
  mixer_.Shutdown();
  EXPECT_EQ(mixer_.Write(kCwChannel, false, audio.data(), kBlock, false, false),
            kBlock);
}

TEST_F(OutputMixerTest, OpenWhileRunningReturnsOneAndChangesNothing) {
  OpenMixer(3);
  EXPECT_EQ(mixer_.Open(0, 22050, 5), 1);
  EXPECT_EQ(mixer_.SlotCount(), 3);
  EXPECT_EQ(mixer_.BlockBytes(), kBlock);
}

TEST_F(OutputMixerTest, DeviceFailureIsLoggedAndShutsTheMixerDown) {
  device_missing_ = true;
  EXPECT_EQ(mixer_.Open(3, kRate, 3), 0);
  EXPECT_FALSE(mixer_.IsRunning());
  ASSERT_EQ(kept_log_.Entries().size(), 1u);
  EXPECT_EQ(kept_log_.Entries()[0].severity, Severity::kError);
  EXPECT_EQ(
      kept_log_.Entries()[0].message,
      "Cannot start output audio mixer (There is no sound device number 3)");
  loop_.Settle();
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kMixerShutDown), 1);
}

TEST_F(OutputMixerTest, ShutdownReturnsEveryBufferAtOnce) {
  OpenMixer(5);
  const uint64_t before = loop_.Elapsed();
  mixer_.Shutdown();
  EXPECT_EQ(loop_.Elapsed(), before);  // nothing waited to play out
  EXPECT_FALSE(mixer_.IsRunning());
  loop_.Settle();
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kMixerShutDown), 1);
  // A buffer return that straggles in after the close is ignored.
  mixer_.OnBufferDone(2);
  loop_.RunFor(1000);
  EXPECT_EQ(Played().size(), 5u * kBlockSamples);
}

TEST_F(OutputMixerTest, ShutdownWithoutResetPlaysOutWhatIsQueued) {
  OpenMixer(3);
  mixer_.Shutdown(/*no_reset=*/true);
  EXPECT_EQ(loop_.Elapsed(), 299u);  // three queued blocks of 1102 samples
}

TEST_F(OutputMixerTest, MeterReportsThePeakOfEachReturnedBuffer) {
  OpenMixer(3);
  std::vector<int16_t> samples(kBlockSamples, 0);
  samples[10] = -12000;
  std::vector<std::byte> audio(kBlock);
  std::memcpy(audio.data(), samples.data(), kBlock);
  mixer_.Write(kRxChannel, true, audio.data(), kBlock, false, false);
  Passes(4);  // the block is sent at pass 1 and returns at pass 4
  EXPECT_EQ(CountMessages(WM_TX_METER, 12000), 1);
  EXPECT_EQ(messages_.back().lparam, 100);  // AGC gain still at its top
}

TEST_F(OutputMixerTest, CardThatRunsAnotherRateGetsConvertedAudio) {
  force_rate_ = 48000;
  OpenMixer(3);
  EXPECT_EQ(mixer_.DeviceFormat().samples_per_sec, 48000u);
  // One second of a 1000 Hz tone, a block per pass, as a source would.
  std::vector<int16_t> tone(10 * kBlockSamples);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] =
        static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1000 * i / kRate));
  std::vector<std::byte> bytes(tone.size() * 2);
  std::memcpy(bytes.data(), tone.data(), bytes.size());
  for (int b = 0; b < 10; ++b) {
    mixer_.Write(kRxChannel, true, bytes.data() + b * kBlock, kBlock, false,
                 false);
    Passes(1);
  }
  Passes(40);
  // Five seconds in, the card has had five seconds at its own rate plus
  // the queue, give or take the converter's start-up delay.
  const std::vector<int16_t> out = Played();
  EXPECT_NEAR(out.size() / 48000.0, 5.3, 0.15);
  // And the tone is still 1000 Hz: count rising crossings, with some
  // hysteresis so the converter's ringing at the tone's edges is not one.
  int crossings = 0;
  bool low = false;
  for (int16_t v : out) {
    if (v < -2000) low = true;
    if (low && v > 2000) {
      ++crossings;
      low = false;
    }
  }
  EXPECT_NEAR(crossings, 1000, 15);
}

TEST_F(OutputMixerTest, DirectModeSendsEachWriteToTheDevice) {
  std::vector<std::byte> line;
  OutputMixer phone(kTelephoneMixer, true, loop_, log_, [&line](int) {
    return std::make_unique<KeepingWaveOut>(line, 0);
  });
  loop_.SetHandler([&](const Message& m) {
    if (m.id == MM_WOM_DONE && phone.OwnsBuffer(m.lparam))
      phone.OnBufferDone(m.lparam);
  });
  phone.Open(0, kRate, 3);
  ASSERT_TRUE(phone.IsRunning());
  EXPECT_EQ(phone.SlotCount(), 10);
  EXPECT_TRUE(line.empty());  // no silence queued in direct mode
  const auto audio = Constant(77, 3 * kBlockSamples);
  int accepted = 0;
  for (int i = 0; i < 12; ++i)
    accepted += phone.Write(4, false, audio.data(), 3 * kBlock, false, false);
  EXPECT_EQ(accepted, 10 * kBlock);  // one block per buffer, ten buffers
  loop_.Settle();
  EXPECT_EQ(line.size(), 10u * kBlock);
  loop_.RunFor(1000);
  EXPECT_EQ(phone.Write(4, false, audio.data(), kBlock, false, false), kBlock);
  phone.Shutdown();
}

}  // namespace

}  // namespace bw
