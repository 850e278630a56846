#include <gtest/gtest.h>

#include "audio/testing/MixerFixture.h"
#include "controller/SimplexStore.h"

namespace bw {
namespace {

class SimplexStoreTest : public MixerFixture {};

TEST_F(SimplexStoreTest, RecordingIsBoundedAndEachReplayStartsAFreshOne) {
  SimplexStore store(loop_);
  store.SetLimit(3 * kBlock);
  const std::vector<std::byte> block = Constant(2000, kBlockSamples);
  for (int i = 0; i < 5; ++i) store.Append(block);
  EXPECT_EQ(store.RecordedBytes(), size_t(3 * kBlock));
  EXPECT_FALSE(store.Append(block));

  OpenMixer();
  store.Start(mixer_, kRxChannel);
  EXPECT_EQ(store.RecordedBytes(), 0u);  // the next recording may begin
  loop_.RunFor(2000);
  // The three recorded blocks were played once, then the end mark.
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kRxChannel), 1);
  const std::vector<int16_t> played = Played();
  EXPECT_EQ(std::count(played.begin(), played.end(), 2000), 3 * kBlockSamples);
}

TEST_F(SimplexStoreTest, ClearDropsTheRecording) {
  SimplexStore store(loop_);
  store.SetLimit(10 * kBlock);
  store.Append(Constant(1, kBlockSamples));
  store.Clear();
  EXPECT_EQ(store.RecordedBytes(), 0u);
  EXPECT_EQ(store.Queue().QueuedBytes(), 0u);
}

}  // namespace
}  // namespace bw
