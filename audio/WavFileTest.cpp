#include <gtest/gtest.h>

#include <vector>

#include "audio/WavFile.h"
#include "platform/testing/TempFolder.h"

namespace bw {

namespace {

TEST(WavFileTest, MoreThanTheSizeFieldsHoldIsRefusedBeforeWriting) {
  TempFolder folder("wavfile");
  const std::vector<int16_t> samples(501, 3);
  const std::string refused = folder.File("refused.wav");
  const Status too_large = WriteWavFile(refused, 8000, samples, 1000);
  EXPECT_EQ("kSoundFileTooLarge", too_large.Key());
  EXPECT_EQ(refused, too_large.Insert(1));
  EXPECT_FALSE(TempFolder::Exists(refused));

  const std::string fits = folder.File("fits.wav");
  ASSERT_TRUE(
      WriteWavFile(fits, 8000, std::span(samples).first(500), 1000).IsOk());
  Result<WavContents> back = ReadWavFile(fits);
  ASSERT_TRUE(back.IsOk());
  EXPECT_EQ(500u, back->samples.size());
}

}  // namespace

}  // namespace bw
