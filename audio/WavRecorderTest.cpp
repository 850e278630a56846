#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/WavRecorder.h"
#include "audio/testing/MixerFixture.h"
#include "platform/testing/FileSizeLimit.h"
#include "platform/testing/TempFolder.h"

namespace bw {

namespace {

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(WavRecorderTest, LayoutHasAnEighteenByteFormatChunk) {
  TempFolder folder("recorder");
  const std::string path = folder.File("layout.wav");
  WavRecorder rec;
  ASSERT_TRUE(rec.Start(path, 11025).IsOk());
  std::vector<int16_t> block(1102, -2);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(rec.Append(block).IsOk());
  rec.Stop();
  const auto b = ReadAll(path);
  ASSERT_EQ(b.size(), 11066u);
  EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
  EXPECT_EQ(U32(b, 4), 11058u);
  EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(U32(b, 16), 18u);
  const unsigned char fmt[18] = {1,    0, 1, 0, 0x11, 0x2B, 0, 0, 0x22,
                                 0x56, 0, 0, 2, 0,    16,   0, 0, 0};
  EXPECT_EQ(std::memcmp(b.data() + 20, fmt, 18), 0);
  EXPECT_EQ(std::memcmp(b.data() + 38, "data", 4), 0);
  EXPECT_EQ(U32(b, 42), 11020u);
  EXPECT_EQ(b[46], 0xFE);
  EXPECT_EQ(b[47], 0xFF);
  std::remove(path.c_str());
}

TEST(WavRecorderTest, FreeSpaceBelowTenMebibytesRefuses) {
  TempFolder folder("recorder");
  const std::string path = folder.File("space.wav");
  std::remove(path.c_str());
  WavRecorder nine([](const std::string&) -> int64_t { return 9 << 20; });
  EXPECT_FALSE(nine.Start(path, 11025).IsOk());
  EXPECT_FALSE(std::filesystem::exists(path));
  WavRecorder eleven([](const std::string&) -> int64_t { return 11 << 20; });
  EXPECT_TRUE(eleven.Start(path, 11025).IsOk());
  eleven.Stop();
  EXPECT_TRUE(std::filesystem::exists(path));
  WavRecorder unknown([](const std::string&) -> int64_t { return -1; });
  EXPECT_TRUE(unknown.Start(path, 11025).IsOk());
  std::remove(path.c_str());
  EXPECT_GT(WavRecorder::FreeSpace(path), 0);
}

TEST(WavRecorderTest, UncreatableFileFailsAndASecondStartClosesTheFirst) {
  WavRecorder rec;
  EXPECT_FALSE(rec.Start("/nonexistent-folder/x.wav", 11025).IsOk());
  EXPECT_FALSE(rec.IsRecording());
  TempFolder folder("recorder");
  const std::string first = folder.File("first.wav"),
                    second = folder.File("second.wav");
  ASSERT_TRUE(rec.Start(first, 8000).IsOk());
  std::vector<int16_t> block(800, 1);
  EXPECT_TRUE(rec.Append(block).IsOk());
  ASSERT_TRUE(rec.Start(second, 8000).IsOk());
  const auto b = ReadAll(first);
  ASSERT_EQ(b.size(), 46u + 1600);
  EXPECT_EQ(U32(b, 42), 1600u);
  std::remove(first.c_str());
  rec.Stop();
  std::remove(second.c_str());
}

TEST(WavRecorderTest, StopsBeforeItsSizesWouldOverflowAndSaysSo) {
  const struct {
    const char* what;
    std::vector<int> appends;  // samples per Append
    uint32_t data_bytes;       // in the closed file
    bool full;                 // the last Append reported the limit
  } kCases[] = {
      {"up to the limit exactly", {300, 200}, 1000, false},
      {"one sample past it", {300, 201}, 1000, true},
      {"one block far past it", {5000}, 1000, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempFolder folder("recorder");
    const std::string path = folder.File("limit.wav");
    WavRecorder rec([](const std::string&) -> int64_t { return -1; }, 1000);
    ASSERT_TRUE(rec.Start(path, 8000).IsOk());
    Status last = Status::Ok();
    for (int n : c.appends) last = rec.Append(std::vector<int16_t>(n, 7));
    EXPECT_EQ(c.full ? "kRecordingFull" : "", last.Key());
    if (c.full) {
      EXPECT_EQ(path, last.Insert(1));
      EXPECT_FALSE(rec.IsRecording()) << "the file is closed at the limit";
      EXPECT_TRUE(rec.Append(std::vector<int16_t>(10, 7)).IsOk());
    }
    rec.Stop();
    const auto b = ReadAll(path);
    ASSERT_EQ(b.size(), 46u + c.data_bytes);
    EXPECT_EQ(U32(b, 42), c.data_bytes);
    EXPECT_EQ(U32(b, 4), c.data_bytes + 38);
  }
}

// A disk that fills up during a recording: the process's file size limit
// stands in for it (the write then fails with EFBIG instead of ENOSPC).
TEST(WavRecorderTest, AWriteErrorStopsTheRecordingKeepingWhatWasWritten) {
  TempFolder folder("recorder");
  const std::string path = folder.File("full.wav");
  WavRecorder rec([](const std::string&) -> int64_t { return -1; });
  ASSERT_TRUE(rec.Start(path, 8000).IsOk());
  ASSERT_TRUE(rec.Append(std::vector<int16_t>(1000, 7)).IsOk());
  Status failed = Status::Ok();
  {
    FileSizeLimit full_disk(4096);
    failed = rec.Append(std::vector<int16_t>(8000, 7));
  }

  EXPECT_EQ("kCannotWriteSoundFile", failed.Key());
  EXPECT_EQ(path, failed.Insert(1));
  EXPECT_FALSE(rec.IsRecording());
  const auto b = ReadAll(path);
  ASSERT_EQ(4096u, b.size());
  EXPECT_EQ(U32(b, 42), 4096u - 46);  // the header tells what is there
}

class MixerRecordingTest : public MixerFixture {};

TEST_F(MixerRecordingTest, ARecordingThatReachesItsLimitStopsWithOneWarning) {
  TempFolder folder("recorder");
  const std::string path = folder.File("mixer-limit.wav");
  OpenMixer(3);
  ASSERT_TRUE(mixer_.StartRecording(path, 2u * kBlock).IsOk());
  loop_.RunFor(1000);  // ten passes, two fit
  EXPECT_EQ(1, kept_log_.Count(Severity::kWarning, "mixer-limit.wav"));
  mixer_.Shutdown();
  const auto b = ReadAll(path);
  ASSERT_EQ(b.size(), 46u + 2 * kBlock);
  EXPECT_EQ(U32(b, 42), 2u * kBlock);
}

TEST_F(MixerRecordingTest, RecordsEveryBlockSentAndEndsWhenTheMixerCloses) {
  TempFolder folder("recorder");
  const std::string path = folder.File("mixer.wav");
  OpenMixer(3);
  ASSERT_TRUE(mixer_.StartRecording(path).IsOk());
  const auto audio = Constant(1234, kBlockSamples);
  mixer_.Write(kRxChannel, true, audio.data(), kBlock, false, false);
  loop_.RunFor(500);  // five passes: five blocks sent while recording
  mixer_.Shutdown();
  const auto b = ReadAll(path);
  ASSERT_EQ(b.size(), 46u + 5 * kBlock);
  EXPECT_EQ(U32(b, 42), 5u * kBlock);
  EXPECT_EQ(b[46], 1234 & 0xFF);  // the first pass mixed the RX block
  std::remove(path.c_str());
}

}  // namespace

}  // namespace bw
