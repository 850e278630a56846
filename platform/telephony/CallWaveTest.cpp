// The call's two wave devices: what the far end says reaches capture
// buffers, what the station plays reaches the far end, in the loop's time.
#include <gtest/gtest.h>

#include <vector>

#include "platform/MessageIds.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/telephony/CallWaveIn.h"
#include "platform/telephony/CallWaveOut.h"

namespace bw {
namespace {

std::vector<std::byte> Bytes(const std::vector<int16_t>& samples) {
  std::vector<std::byte> out;
  for (int16_t s : samples) {
    const auto v = static_cast<uint16_t>(s);
    out.push_back(static_cast<std::byte>(v & 0xFF));
    out.push_back(static_cast<std::byte>(v >> 8));
  }
  return out;
}

TEST(CallWaveTest, CaptureRecordsTheFarEndThenSilence) {
  VirtualTimeLoop loop;
  CallAudio audio;
  CallWaveIn in(audio);
  int returned = 0;
  Registration r = loop.On(MM_WIM_DATA, [&](const Message&) { ++returned; });
  ASSERT_TRUE(in.Open(WaveFormat::Pcm(8000), false, loop).IsOk());
  audio.AppendHeard(std::vector<int16_t>{1000, -2, 300});
  ASSERT_TRUE(in.AddBuffer({std::vector<std::byte>(1600), 0, 1}).IsOk());
  ASSERT_TRUE(in.Start().IsOk());
  loop.RunFor(99);
  EXPECT_EQ(0, returned);
  loop.RunFor(1);
  ASSERT_EQ(1, returned);
  WaveInBuffer buffer;
  ASSERT_TRUE(in.TakeReturned(buffer));
  EXPECT_EQ(1600, buffer.recorded);
  std::vector<int16_t> expected(800, 0);
  expected[0] = 1000;
  expected[1] = -2;
  expected[2] = 300;
  EXPECT_EQ(Bytes(expected), buffer.data);
}

TEST(CallWaveTest, PlaybackReachesTheFarEndAndReturnsInTime) {
  VirtualTimeLoop loop;
  CallAudio audio;
  CallWaveOut out(audio);
  int returned = 0;
  Registration r = loop.On(MM_WOM_DONE, [&](const Message&) { ++returned; });
  ASSERT_TRUE(out.Open(WaveFormat::Pcm(8000), false, loop).IsOk());
  const std::vector<int16_t> block(800, -1234);
  ASSERT_TRUE(out.Write(Bytes(block), 5).IsOk());
  std::vector<int16_t> sent(800);
  EXPECT_EQ(800u, audio.TakeSent(sent));
  EXPECT_EQ(block, sent);
  loop.RunFor(100);
  EXPECT_EQ(1, returned);
}

TEST(CallWaveTest, OnlyTheCallsFormatOpens) {
  VirtualTimeLoop loop;
  CallAudio audio;
  CallWaveIn in(audio);
  CallWaveOut out(audio);
  EXPECT_FALSE(in.Open(WaveFormat::Pcm(11025), false, loop).IsOk());
  EXPECT_FALSE(out.Open(WaveFormat::Pcm(11025), false, loop).IsOk());
  EXPECT_FALSE(out.Open(WaveFormat::Pcm(8000, 8), false, loop).IsOk());
  ASSERT_TRUE(in.Open(WaveFormat::Pcm(22050), true, loop).IsOk());
  EXPECT_EQ(WaveFormat::Pcm(8000), in.Format());
}

}  // namespace
}  // namespace bw
