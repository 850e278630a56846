#include <gtest/gtest.h>

#include "controller/CallWaveDevices.h"
#include "platform/MessageIds.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/telephony/LineEvent.h"
#include "platform/telephony/TelephoneLine.h"
#include "platform/wave/NullWaveIn.h"
#include "platform/wave/NullWaveOut.h"

namespace bw {
namespace {

class CallWaveDevicesTest : public ::testing::Test {
 protected:
  VirtualTimeLoop loop_;
  TelephoneLine line_{loop_, {}, {}};
  // A machine without sound cards: everything else is the simulated radio.
  WaveInFactory capture_{
      {}, nullptr, [] { return std::make_unique<NullWaveIn>(); }, ""};
  WaveOutFactory playback_{
      {}, nullptr, [] { return std::make_unique<NullWaveOut>(); }, ""};
};

TEST_F(CallWaveDevicesTest, TheCallsNumbersOpenTheCallsAudio) {
  AddCallWaveDevices(line_, capture_, playback_);
  std::unique_ptr<WaveInDevice> in = capture_.Make(kCallWaveInDevice);
  std::unique_ptr<WaveOutDevice> out = playback_.Make(kCallWaveOutDevice);
  ASSERT_TRUE(in);
  ASSERT_TRUE(out);
  ASSERT_TRUE(in->Open(WaveFormat::Pcm(8000), false, loop_).IsOk());
  ASSERT_TRUE(out->Open(WaveFormat::Pcm(8000), false, loop_).IsOk());

  // What the station plays reaches the call; what the call hears is
  // recorded.
  const std::vector<std::byte> block(1600, std::byte{0x11});
  ASSERT_TRUE(out->Write(block, 1).IsOk());
  std::vector<int16_t> sent(800);
  EXPECT_EQ(800u, line_.Audio().TakeSent(sent));
  EXPECT_EQ(0x1111, sent[0]);
  line_.Audio().AppendHeard(std::vector<int16_t>(800, 0x2222));
  ASSERT_TRUE(in->AddBuffer({std::vector<std::byte>(1600), 0, 1}).IsOk());
  ASSERT_TRUE(in->Start().IsOk());
  loop_.RunFor(100);
  WaveInBuffer buffer;
  ASSERT_TRUE(in->TakeReturned(buffer));
  EXPECT_EQ(std::byte{0x22}, buffer.data[1599]);
}

TEST_F(CallWaveDevicesTest, OtherNumbersStillMakeTheSimulatedRadio) {
  AddCallWaveDevices(line_, capture_, playback_);
  std::unique_ptr<WaveInDevice> in = capture_.Make(0);
  EXPECT_NE(nullptr, dynamic_cast<NullWaveIn*>(in.get()));
  std::unique_ptr<WaveOutDevice> out = playback_.Make(kCallWaveInDevice);
  EXPECT_NE(nullptr, dynamic_cast<NullWaveOut*>(out.get()));
}

}  // namespace
}  // namespace bw
