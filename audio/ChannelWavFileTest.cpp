#include <gtest/gtest.h>

#include <vector>

#include "audio/ChannelWavFile.h"
#include "audio/SourceWorker.h"
#include "audio/WavFile.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/testing/TempFolder.h"

namespace bw {

namespace {

// A source writes three blocks of 100 samples, the second marked as a
// pause, into a file that holds `limit` bytes.
struct Streamed {
  Status closed;
  bool waited_full;  // the source was still waiting once the loop settled
  std::vector<size_t> marks;
  std::vector<int16_t> samples;  // read back from the file
};

Streamed Stream(uint64_t limit) {
  TempFolder folder("channel-file");
  const std::string path = folder.File("out.wav");
  VirtualTimeLoop loop;
  ChannelWavFile file(limit);
  EXPECT_TRUE(file.Open(path, 8000).IsOk());
  SourceWorker worker(loop, {});
  worker.Start(&file, [&] {
    for (int16_t b = 1; b <= 3; ++b) {
      if (!worker.Write(std::vector<int16_t>(100, b), b == 2)) return;
    }
  });
  loop.Settle();
  Streamed out;
  out.waited_full = worker.IsRunning();
  worker.Stop();
  out.closed = file.Close();
  out.marks = file.PauseMarks();
  Result<WavContents> back = ReadWavFile(path);
  EXPECT_TRUE(back.IsOk());
  if (back.IsOk()) out.samples = back->samples;
  return out;
}

TEST(ChannelWavFileTest, WhatTheSourceFeedsGoesStraightToTheFile) {
  const Streamed s = Stream(WavRecorder::kMaxDataBytes);
  EXPECT_TRUE(s.closed.IsOk());
  EXPECT_FALSE(s.waited_full);
  EXPECT_EQ(std::vector<size_t>{100}, s.marks);
  ASSERT_EQ(300u, s.samples.size());
  EXPECT_EQ(1, s.samples[0]);
  EXPECT_EQ(2, s.samples[100]);
  EXPECT_EQ(3, s.samples[299]);
}

TEST(ChannelWavFileTest, AtTheSizeLimitTheFileEndsAndTheSourceWaits) {
  const Streamed s = Stream(2 * 150);  // one and a half blocks
  EXPECT_EQ("kRecordingFull", s.closed.Key());
  EXPECT_TRUE(s.waited_full)
      << "a full file holds the source like a full channel";
  ASSERT_EQ(150u, s.samples.size());
  EXPECT_EQ(2, s.samples[149]);
}

}  // namespace

}  // namespace bw
