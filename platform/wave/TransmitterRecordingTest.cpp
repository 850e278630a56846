#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "platform/VirtualTimeLoop.h"
#include "platform/testing/FileSizeLimit.h"
#include "platform/testing/TempFolder.h"
#include "platform/wave/SimulatedTransmitter.h"
#include "platform/wave/TransmitterRecording.h"

namespace bw {

namespace {

using Layout = TransmitterRecording::Layout;

// At 1000 Hz one sample is one millisecond of station time.
constexpr int kRate = 1000;

enum class Do { kPlay, kKey, kUnkey, kDrop };

struct Step {
  uint64_t at_ms;
  Do what;
  int16_t first = 0;  // kPlay: samples first, first + 1, ...
  int count = 0;
};

// A run of samples in the file: `count` of them, rising from `first`, or
// silence when `first` is 0.
struct SampleRun {
  int count;
  int16_t first;
};

struct RecordingCase {
  const char* what;
  Layout layout;
  std::vector<Step> steps;
  int64_t end_ms;
  std::vector<SampleRun> file;
  const char* timeline;
};

const RecordingCase kCases[] = {
    {"on the air: only what plays while keyed",
     Layout::kOnAir,
     {{0, Do::kPlay, 1, 300},
      {100, Do::kKey},
      {200, Do::kPlay, 301, 300},
      {500, Do::kUnkey}},
     1000,
     {{400, 101}},
     "0.100\tkey\t0.000\n0.500\tunkey\t0.400\n"},
    {"whole time: silence while unkeyed, one sample per millisecond",
     Layout::kWholeTime,
     {{0, Do::kPlay, 1, 300},
      {100, Do::kKey},
      {200, Do::kPlay, 301, 300},
      {500, Do::kUnkey}},
     1000,
     {{100, 0}, {400, 101}, {500, 0}},
     "0.100\tkey\n0.500\tunkey\n"},
    {"audio dropped before it plays is never heard",
     Layout::kOnAir,
     {{0, Do::kKey},
      {0, Do::kPlay, 1, 500},
      {200, Do::kDrop},
      {400, Do::kUnkey}},
     1000,
     {{200, 1}, {200, 0}},
     "0.000\tkey\t0.000\n0.400\tunkey\t0.400\n"},
    {"after a gap the next audio starts when it comes",
     Layout::kOnAir,
     {{0, Do::kKey},
      {0, Do::kPlay, 1, 100},
      {300, Do::kPlay, 1001, 100},
      {500, Do::kUnkey}},
     1000,
     {{100, 1}, {200, 0}, {100, 1001}, {100, 0}},
     "0.000\tkey\t0.000\n0.500\tunkey\t0.500\n"},
    {"two transmissions follow each other in the file",
     Layout::kOnAir,
     {{100, Do::kKey},
      {200, Do::kUnkey},
      {600, Do::kPlay, 1, 100},
      {600, Do::kKey},
      {650, Do::kUnkey},
      {650, Do::kUnkey}},
     1000,
     {{100, 0}, {50, 1}},
     "0.100\tkey\t0.000\n0.200\tunkey\t0.100\n0.600\tkey\t0.100\n"
     "0.650\tunkey\t0.150\n"},
    {"whole time ends at the end asked for, keyed or not",
     Layout::kWholeTime,
     {{0, Do::kPlay, 1, 2000}, {0, Do::kKey}},
     1500,
     {{1500, 1}},
     "0.000\tkey\n"},
};

std::vector<int16_t> ReadSamples(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  EXPECT_EQ(kRate, info.samplerate);
  EXPECT_EQ(1, info.channels);
  std::vector<int16_t> samples(static_cast<size_t>(info.frames));
  sf_read_short(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}

std::vector<std::byte> Ramp(int16_t first, int count) {
  std::vector<int16_t> samples(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(first + i);
  const auto* bytes = reinterpret_cast<const std::byte*>(samples.data());
  return std::vector<std::byte>(bytes, bytes + 2 * samples.size());
}

TEST(TransmitterRecordingTest, KeepsWhatGoesOnTheAir) {
  for (const RecordingCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TempFolder dir("tx-recording");
    VirtualTimeLoop loop;
    TransmitterRecording recording(loop, kRate, c.layout, dir.File("tx.wav"),
                                   dir.File("ptt.txt"));
    ASSERT_TRUE(recording.Open().IsOk());
    for (const Step& step : c.steps) {
      loop.RunFor(step.at_ms - loop.Elapsed());
      switch (step.what) {
        case Do::kPlay:
          recording.Play(Ramp(step.first, step.count));
          break;
        case Do::kKey:
          recording.SetKeyed(true);
          break;
        case Do::kUnkey:
          recording.SetKeyed(false);
          break;
        case Do::kDrop:
          recording.DropUnplayed();
          break;
      }
    }
    loop.RunFor(static_cast<uint64_t>(c.end_ms) - loop.Elapsed());
    recording.Finish(c.end_ms);

    std::vector<int16_t> expected;
    for (const SampleRun& run : c.file) {
      for (int i = 0; i < run.count; ++i)
        expected.push_back(run.first ? static_cast<int16_t>(run.first + i) : 0);
    }
    EXPECT_EQ(expected, ReadSamples(dir.File("tx.wav")));
    EXPECT_EQ(c.timeline, TempFolder::Read(dir.File("ptt.txt")));
  }
}

TEST(TransmitterRecordingTest, FilesAppearWhenTheDeviceFirstOpens) {
  TempFolder dir("tx-recording");
  VirtualTimeLoop loop;
  TransmitterRecording recording(loop, kRate, Layout::kOnAir,
                                 dir.File("tx.wav"), dir.File("ptt.txt"));
  SimulatedTransmitter device(recording);
  EXPECT_FALSE(TempFolder::Exists(dir.File("tx.wav")));

  const WaveFormat other_rate = WaveFormat::Pcm(8000);
  EXPECT_EQ("kWaveFormatNotSupported",
            device.Open(other_rate, false, loop).Key());
  ASSERT_TRUE(device.Open(WaveFormat::Pcm(kRate), false, loop).IsOk());
  EXPECT_TRUE(TempFolder::Exists(dir.File("tx.wav")));

  // Queued ahead, then returned unplayed by a reset: never heard.
  recording.SetKeyed(true);
  ASSERT_TRUE(device.Write(Ramp(1, 400), 0).IsOk());
  loop.RunFor(100);
  device.Reset();
  loop.RunFor(100);
  recording.SetKeyed(false);
  device.Close();
  recording.Finish();
  std::vector<int16_t> expected = ReadSamples(dir.File("tx.wav"));
  ASSERT_EQ(200u, expected.size());
  EXPECT_EQ(100, expected[99]);
  EXPECT_EQ(0, expected[100]);

  // A finished recording stays closed.
  EXPECT_FALSE(recording.Open().IsOk());
}

TEST(TransmitterRecordingTest, AFullFileStopsGrowingAndSaysSoOnce) {
  TempFolder dir("tx-recording");
  VirtualTimeLoop loop;
  TransmitterRecording recording(loop, kRate, Layout::kOnAir,
                                 dir.File("tx.wav"), dir.File("ptt.txt"));
  recording.SetLimit(2 * 1000);  // a thousand samples, as 4 GiB would be
  std::vector<Status> failures;
  recording.SetFailureHandler(
      [&](const Status& failure) { failures.push_back(failure); });
  ASSERT_TRUE(recording.Open().IsOk());
  for (int i = 0; i < 3; ++i) {
    recording.SetKeyed(true);
    recording.Play(Ramp(1, 800));
    loop.RunFor(800 * 1000 / kRate + 1);
    recording.SetKeyed(false);
  }
  recording.Finish();
  ASSERT_EQ(1u, failures.size());
  EXPECT_EQ("kRecordingFull", failures[0].Key());
  EXPECT_EQ(dir.File("tx.wav"), failures[0].Insert(1));
  EXPECT_LE(ReadSamples(dir.File("tx.wav")).size(), 1000u);
  // The timeline still tells every key-up.
  const std::string timeline = TempFolder::Read(dir.File("ptt.txt"));
  int key_ups = 0;
  for (size_t at = 0; (at = timeline.find("\tkey\t", at)) != timeline.npos;
       ++at) {
    ++key_ups;
  }
  EXPECT_EQ(3, key_ups);
}

// A disk that fills up: the process's file size limit stands in for it.
TEST(TransmitterRecordingTest, AWriteErrorStopsTheFileAndSaysSoOnce) {
  TempFolder dir("tx-recording");
  VirtualTimeLoop loop;
  TransmitterRecording recording(loop, kRate, Layout::kOnAir,
                                 dir.File("tx.wav"), dir.File("ptt.txt"));
  std::vector<Status> failures;
  recording.SetFailureHandler(
      [&](const Status& failure) { failures.push_back(failure); });
  ASSERT_TRUE(recording.Open().IsOk());
  {
    FileSizeLimit full_disk(8192);
    recording.SetKeyed(true);
    for (int i = 0; i < 10; ++i) {
      recording.Play(Ramp(1, 1000));
      loop.RunFor(1000 * 1000 / kRate + 1);
    }
    recording.SetKeyed(false);
  }
  recording.Finish();
  ASSERT_EQ(1u, failures.size());
  EXPECT_EQ("kCannotWriteSoundFile", failures[0].Key());
  EXPECT_EQ(dir.File("tx.wav"), failures[0].Insert(1));
}

TEST(TransmitterRecordingTest, AFolderThatCannotBeWrittenFailsToOpen) {
  VirtualTimeLoop loop;
  TransmitterRecording recording(loop, kRate, Layout::kOnAir,
                                 "/nonexistent/folder/tx.wav",
                                 "/nonexistent/folder/ptt.txt");
  const Status opened = recording.Open();
  EXPECT_EQ("kCannotWriteSoundFile", opened.Key());
  EXPECT_EQ("/nonexistent/folder/tx.wav", opened.Insert(1));
  EXPECT_FALSE(recording.IsOpen());
}

}  // namespace

}  // namespace bw
