#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/MessageIds.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/testing/TempFolder.h"
#include "platform/wave/FileWaveIn.h"

namespace bw {

namespace {

constexpr int kRate = 11025;
// 1102 frames of 2 bytes; at 11025 frames a second that is 99.95 ms, just under the round figure.
constexpr int kBufferBytes = 2204;  // 100 ms

// `frames` frames of `channels` channels; sample i of channel c is
// value(i, c).
template <typename Value>
std::string WriteFile(const std::string& path, int rate, int channels,
                      int frames, Value value) {
  std::vector<short> samples;
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c)
      samples.push_back(static_cast<short>(value(i, c)));
  }
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << path;
  if (file) {
    sf_writef_short(file, samples.data(), frames);
    sf_close(file);
  }
  return path;
}

std::vector<int16_t> Samples(const WaveInBuffer& buffer) {
  // Sized by what was recorded, not by the capacity, so a partly filled buffer gives just its real
  // samples.
  std::vector<int16_t> out(static_cast<size_t>(buffer.recorded) / 2);
  std::memcpy(out.data(), buffer.data.data(), out.size() * 2);
  return out;
}

// A buffer together with the virtual time at which its message was handled.
struct Returned {
  uint64_t at_ms;
  WaveInBuffer buffer;
};

class FileWaveInTest : public ::testing::Test {
 protected:
  FileWaveInTest() {
    loop_.SetHandler([this](const Message& m) {
      if (m.id != MM_WIM_DATA || !device_) return;
      Returned r{loop_.Elapsed(), {}};
      ASSERT_TRUE(device_->TakeReturned(r.buffer));
      EXPECT_EQ(m.lparam, r.buffer.user);
      returned_.push_back(std::move(r));
    });
  }
  ~FileWaveInTest() override { device_.reset(); }

  std::string Path(const char* name) const { return dir_.File(name); }

  // Opens `path` for 16-bit mono at `rate` and queues `buffers` buffers of
  // `bytes` with user values 1, 2, ...
  Status Open(const std::string& path, int rate, bool mapping, int buffers = 0,
              int bytes = kBufferBytes) {
    device_ = std::make_unique<FileWaveIn>(path);
    Status s = device_->Open(WaveFormat::Pcm(rate), mapping, loop_);
    // Buffers are queued only after a successful open; a failed one returns its status untouched.
    for (int i = 0; s.IsOk() && i < buffers; ++i) {
      WaveInBuffer b;
      b.data.resize(bytes);
      b.user = i + 1;
      EXPECT_TRUE(device_->AddBuffer(std::move(b)).IsOk());
    }
    return s;
  }

  TempFolder dir_{"filewavein"};
  VirtualTimeLoop loop_;
  std::unique_ptr<FileWaveIn> device_;
  std::vector<Returned> returned_;
};

TEST_F(FileWaveInTest, BuffersReturnInOrderAsTheirAudioWouldHaveBeenRecorded) {
  const auto ramp = [](int i, int) { return i % 20000; };
  ASSERT_TRUE(
      Open(WriteFile(Path("ramp.wav"), kRate, 1, kRate, ramp), kRate, false, 3)
          .IsOk());
  loop_.RunFor(1000);
  EXPECT_TRUE(returned_.empty()) << "nothing is recorded before Start";
  ASSERT_TRUE(device_->Start().IsOk());
  loop_.RunFor(350);
  ASSERT_EQ(returned_.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(returned_[i].buffer.user, i + 1);
    // 1102 frames are 99.95 ms: the ends fall at 99, 199 and 299 ms after
    // Start.
    EXPECT_EQ(returned_[i].at_ms, 1000u + 99 + 100 * i);
    ASSERT_EQ(returned_[i].buffer.recorded, kBufferBytes);
    EXPECT_EQ(Samples(returned_[i].buffer)[0], ramp(1102 * i, 0));
  }
}

TEST_F(FileWaveInTest, ResetReturnsEveryBufferAtOnceWithWhatItHolds) {
  const auto ramp = [](int i, int) { return i; };
  ASSERT_TRUE(
      Open(WriteFile(Path("ramp.wav"), kRate, 1, kRate, ramp), kRate, false, 3)
          .IsOk());
  ASSERT_TRUE(device_->Start().IsOk());
  loop_.RunFor(150);
  ASSERT_EQ(returned_.size(), 1u);
  device_->Reset();
  loop_.Settle();
  ASSERT_EQ(returned_.size(), 3u);
  EXPECT_EQ(returned_[1].buffer.user, 2);
  EXPECT_EQ(returned_[2].buffer.user, 3);
  // The second buffer began at frame 1102 and had 50 ms (551 frames) in it.
  EXPECT_EQ(returned_[1].buffer.recorded, 2 * (kRate * 150 / 1000 - 1102));
  EXPECT_EQ(Samples(returned_[1].buffer).front(), 1102);
  EXPECT_EQ(returned_[2].buffer.recorded, 0);
  loop_.RunFor(1000);
  EXPECT_EQ(returned_.size(), 3u) << "a reset device records nothing more";
}

TEST_F(FileWaveInTest, SilenceFollowsTheEndOfTheFile) {
  const auto loud = [](int, int) { return 1234; };
  ASSERT_TRUE(
      Open(WriteFile(Path("short.wav"), kRate, 1, 1500, loud), kRate, false, 3)
          .IsOk());
  ASSERT_TRUE(device_->Start().IsOk());
  loop_.RunFor(300);
  ASSERT_EQ(returned_.size(), 3u);
  EXPECT_TRUE(device_->Finished());
  const std::vector<int16_t> second = Samples(returned_[1].buffer);
  ASSERT_EQ(second.size(), 1102u);
  EXPECT_EQ(second[1500 - 1102 - 1], 1234);
  EXPECT_EQ(second[1500 - 1102], 0);
  for (int16_t s : Samples(returned_[2].buffer)) ASSERT_EQ(s, 0);
}

TEST_F(FileWaveInTest, SeveralChannelsAreMixedDownToTheirMean) {
  const auto lr = [](int, int c) { return c == 0 ? 1000 : -3001; };
  ASSERT_TRUE(
      Open(WriteFile(Path("stereo.wav"), kRate, 2, kRate, lr), kRate, false, 1)
          .IsOk());
  EXPECT_EQ(device_->Format(), WaveFormat::Pcm(kRate));
  ASSERT_TRUE(device_->Start().IsOk());
  loop_.RunFor(100);
  ASSERT_EQ(returned_.size(), 1u);
  EXPECT_EQ(Samples(returned_[0].buffer)[0], -1000);  // -2001 / 2, toward zero
}

TEST_F(FileWaveInTest, AnotherRateOpensOnlyWithMappingAndThenAtTheFilesRate) {
  const std::string path =
      WriteFile(Path("48k.wav"), 48000, 1, 4800, [](int, int) { return 0; });
  Status refused = Open(path, kRate, /*mapping=*/false);
  EXPECT_EQ(refused.Key(), "kWaveFormatNotSupported");
  EXPECT_FALSE(device_->IsOpen());
  ASSERT_TRUE(Open(path, kRate, /*mapping=*/true).IsOk());
  EXPECT_EQ(device_->Format(), WaveFormat::Pcm(48000));
}

TEST_F(FileWaveInTest, FailuresToOpenSayWhy) {
  {
    SCOPED_TRACE("missing file");
    // Mapping is allowed, so a difference in rate cannot be what refuses the open.
    Status s = Open(Path("missing.wav"), kRate, true);
    EXPECT_EQ(s.Key(), "kCannotReadSoundFile");
    // The path is the first text given after the key when the failure is made.
    EXPECT_EQ(s.Insert(1), Path("missing.wav"));
  }
  {
    SCOPED_TRACE("8-bit asked");
    // The file does not exist, yet the format error is expected: the sample size has to be judged
    // before the file is opened.
    device_ = std::make_unique<FileWaveIn>(Path("missing.wav"));
    EXPECT_EQ(device_->Open(WaveFormat::Pcm(kRate, 8), true, loop_).Key(),
              "kWaveFormatNotSupported");
  }
  {
    SCOPED_TRACE("not open");
    device_ = std::make_unique<FileWaveIn>(Path("missing.wav"));
    WaveInBuffer b;
    b.data.resize(16);
    // std::move is only a cast, so `b` keeps its bytes unless AddBuffer really moves from it.
    EXPECT_EQ(device_->AddBuffer(std::move(b)).Key(), "kWaveDeviceNotOpen");
    EXPECT_EQ(b.data.size(), 16u) << "a refused buffer stays with the caller";
  }
}

}  // namespace

}  // namespace bw
