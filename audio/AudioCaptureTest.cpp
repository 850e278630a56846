#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "audio/AudioCapture.h"
#include "audio/WavFile.h"
#include "dsp/DtmfTestTones.h"
#include "platform/ActivityLog.h"
#include "platform/MessageIds.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/testing/LogRecorder.h"
#include "platform/testing/TempFolder.h"
#include "platform/wave/FileWaveIn.h"
#include "platform/wave/NullWaveIn.h"

namespace bw {

namespace {

constexpr int kRate = 11025;
// 16-bit mono at 11025 Hz is 22050 bytes a second; a tenth is 2205, cut to the even 2204, which
// makes 1102 samples.
constexpr int kBlock = 2204;  // bytes of 100 ms at 11025 Hz
constexpr int kBlockSamples = kBlock / 2;

struct Block {
  int source;
  uint64_t at_ms;
  std::vector<int16_t> samples;
};

// Keeps every block; optionally runs an action on the n-th one.
struct KeepingSink : AudioBlockSink {
  explicit KeepingSink(const VirtualTimeLoop& loop) : loop(loop) {}
  void OnAudioBlock(int source, const std::byte* data, int length) override {
    ASSERT_EQ(length % 2, 0);
    Block b{source, loop.Elapsed(), std::vector<int16_t>(length / 2)};
    std::memcpy(b.samples.data(), data, length);
    blocks.push_back(std::move(b));
    if (on_block) on_block(static_cast<int>(blocks.size()));
  }
  std::vector<int16_t> All() const {
    std::vector<int16_t> all;
    for (const Block& b : blocks)
      all.insert(all.end(), b.samples.begin(), b.samples.end());
    return all;
  }
  const VirtualTimeLoop& loop;
  std::vector<Block> blocks;
  std::function<void(int)> on_block;
};

// Wraps a device and watches its buffers: how many the owner has not
// taken back when it closes the device.
class WatchedWaveIn final : public WaveInDevice {
 public:
  // The count is written to an int owned by the fixture, since the capture destroys its device
  // while closing and a test could no longer ask the device itself.
  WatchedWaveIn(std::unique_ptr<WaveInDevice> inner, int& untaken_at_close)
      : inner_(std::move(inner)), untaken_at_close_(untaken_at_close) {}
  Status Open(const WaveFormat& f, bool mapping, MessageLoop& loop) override {
    return inner_->Open(f, mapping, loop);
  }
  WaveFormat Format() const override { return inner_->Format(); }
  Status AddBuffer(WaveInBuffer&& b) override {
    Status s = inner_->AddBuffer(std::move(b));
    // Only accepted buffers count as out, the same rule by which the capture keeps its own
    // outstanding count.
    if (s.IsOk()) ++out_;
    return s;
  }
  Status Start() override { return inner_->Start(); }
  void Reset() override { inner_->Reset(); }
  void Close() override {
    // Has to come before the inner Close, after which the device would no longer be open. Closing
    // a device that never opened leaves the last result untouched.
    if (inner_->IsOpen()) untaken_at_close_ = out_;
    inner_->Close();
  }
  bool IsOpen() const override { return inner_->IsOpen(); }
  bool TakeReturned(WaveInBuffer& b) override {
    const bool taken = inner_->TakeReturned(b);
    // The bool counts as 0 or 1, so an empty-handed call changes nothing.
    out_ -= taken;
    return taken;
  }

 private:
  std::unique_ptr<WaveInDevice> inner_;
  int& untaken_at_close_;
  int out_ = 0;
};

class AudioCaptureTest : public ::testing::Test {
 protected:
  AudioCaptureTest() {
    loop_.SetHandler([this](const Message& m) {
      if (m.id == MM_WIM_DATA) {
        ++wim_data_;
        auto it = captures_.find(static_cast<int>(m.lparam));
        if (it != captures_.end()) it->second->OnBlockDone(m.lparam);
        return;
      }
      messages_.push_back(m);
    });
  }
  ~AudioCaptureTest() override { captures_.clear(); }

  // The capture of `source`, on the receiver file `file_` when set, else
  // on the null device.
  AudioCapture& Capture(int source = AudioCapture::kReceiver) {
    auto& slot = captures_[source];
    if (!slot) {
      slot = std::make_unique<AudioCapture>(
          source, loop_, log_,
          [this](int) -> std::unique_ptr<WaveInDevice> {
            ++devices_made_;
            if (device_missing_) return nullptr;
            std::unique_ptr<WaveInDevice> d;
            if (file_.empty()) {
              d = std::make_unique<NullWaveIn>();
            } else {
              d = std::make_unique<FileWaveIn>(file_);
            }
            return std::make_unique<WatchedWaveIn>(std::move(d),
                                                   untaken_at_close_);
          },
          &sink_);
    }
    return *slot;
  }

  int Open(AudioCapture& capture,
           int buffer_ms = AudioCapture::kReceiverBufferMs,
           const WaveFormat* format = nullptr) {
    return capture.Open(0, format, buffer_ms, settings_);
  }

  std::string WriteReceiverFile(const char* name, int rate,
                                const std::vector<int16_t>& s) {
    file_ = dir_.File(name);
    EXPECT_TRUE(WriteWavFile(file_, rate, s).IsOk());
    return file_;
  }

  std::string Keys() const {
    std::string keys;
    // Gathers the keys of all sources since `messages_` was last cleared, in the order they were
    // posted.
    for (const Message& m : messages_) {
      if (m.id == WM_DTMF_DIGIT) keys += static_cast<char>(m.wparam);
    }
    return keys;
  }

  TempFolder dir_{"capture"};
  VirtualTimeLoop loop_;
  ActivityLog log_{loop_};
  LogRecorder kept_log_{log_};
  KeepingSink sink_{loop_};
  std::vector<Message> messages_;
  CaptureSettings settings_;
  std::string file_;
  bool device_missing_ = false;
  int devices_made_ = 0;
  int wim_data_ = 0;
  int untaken_at_close_ = -1;
  std::map<int, std::unique_ptr<AudioCapture>>
      captures_;  // last: they post while dying
};

struct SizeCase {
  int rate;
  int buffer_ms;
  int block_bytes;
  int buffers;
};

TEST_F(AudioCaptureTest, BuffersAreHundredMillisecondsAndAtMostThirty) {
  const SizeCase kCases[] = {
      {11025, 3000, 2204, 30},  // 2205 rounded down to whole samples
      {8000, 3000, 1600, 30},  {22050, 3000, 4410, 30},
      {11025, 500, 2204, 5},   {8000, 60000, 1600, 30},  // capped
      {11025, 50, 2204, 1},                              // never none
  };
  for (const SizeCase& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.rate << " Hz, " << c.buffer_ms << " ms");
    settings_.sample_rate = c.rate;
    AudioCapture& capture = Capture();
    ASSERT_EQ(Open(capture, c.buffer_ms), 0);
    EXPECT_EQ(capture.BufferBytes(), c.block_bytes);
    EXPECT_EQ(capture.BufferCount(), c.buffers);
    EXPECT_EQ(capture.Outstanding(), c.buffers);
    sink_.blocks.clear();
    loop_.RunFor(1000);
    // Ten buffers in a second, the first of them given back unused.
    ASSERT_EQ(sink_.blocks.size(), 9u);
    for (const Block& b : sink_.blocks)
      EXPECT_EQ(b.samples.size() * 2, size_t(c.block_bytes));
    capture.Close();
  }
}

TEST_F(AudioCaptureTest, FileComesOutBlockForBlockAfterTheFirstBuffer) {
  std::vector<int16_t> ramp(3 * kRate);
  for (size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = static_cast<int16_t>(i % 30011);
  WriteReceiverFile("ramp.wav", kRate, ramp);
  AudioCapture& capture = Capture();
  ASSERT_EQ(Open(capture), 0);
  loop_.RunFor(1000);
  ASSERT_EQ(sink_.blocks.size(), 9u);
  for (size_t n = 0; n < sink_.blocks.size(); ++n) {
    SCOPED_TRACE(n);
    const Block& b = sink_.blocks[n];
    EXPECT_EQ(b.source, 0);
    EXPECT_EQ(b.at_ms, 199 + 100 * n);  // 1102 samples are 99.95 ms
    ASSERT_EQ(b.samples.size(), size_t(kBlockSamples));
    const std::vector<int16_t> expected(ramp.begin() + (n + 1) * kBlockSamples,
                                        ramp.begin() + (n + 2) * kBlockSamples);
    EXPECT_EQ(b.samples, expected);
  }
}

TEST_F(AudioCaptureTest, FirstBufferIsDiscardedAfterEveryOpen) {
  std::vector<int16_t> ramp(3 * kRate);
  for (size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = static_cast<int16_t>(i % 30011);
  WriteReceiverFile("ramp.wav", kRate, ramp);
  AudioCapture& capture = Capture();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    sink_.blocks.clear();
    ASSERT_EQ(Open(capture), 0);
    loop_.RunFor(150);
    ASSERT_EQ(sink_.blocks.size(), 0u) << "the first 100 ms never arrive";
    loop_.RunFor(100);
    ASSERT_EQ(sink_.blocks.size(), 1u);
    EXPECT_EQ(sink_.blocks[0].samples.front(),
              ramp[kBlockSamples]);  // the file restarts
    capture.Close();
  }
}

TEST_F(AudioCaptureTest, OpenWhileOpenChangesNothing) {
  AudioCapture& capture = Capture();
  ASSERT_EQ(Open(capture, 3000), 0);
  loop_.RunFor(250);
  const size_t blocks = sink_.blocks.size();
  EXPECT_EQ(Open(capture, 500), 0);
  EXPECT_EQ(devices_made_, 1);
  EXPECT_EQ(capture.BufferCount(), 30);
  loop_.RunFor(100);
  EXPECT_EQ(sink_.blocks.size(), blocks + 1)
      << "not reopened: no buffer discarded";
}

struct DtmfCase {
  const char* what;
  int source;
  bool enabled;
  const char* keys;
};

TEST_F(AudioCaptureTest, KeysAreReportedOnlyFromTheReceiverWithDtmfEnabled) {
  TestSignal signal(kRate);
  // The silence carries the first key past the discarded buffer, which ends at about 100 ms.
  signal.Silence(signal.Samples(300));
  for (char key : std::string("15#D")) {
    signal.Key(key, signal.Samples(150)).Silence(signal.Samples(150));
  }
  WriteReceiverFile("keys.wav", kRate, signal.samples());
  const DtmfCase kCases[] = {
      {"receiver", AudioCapture::kReceiver, true, "15#D"},
      {"receiver, DTMF off", AudioCapture::kReceiver, false, ""},
      {"telephone line", AudioCapture::kTelephone, true, ""},
  };
  for (const DtmfCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // Results of the previous row are dropped, because captures of both sources share one sink and
    // one message list.
    messages_.clear();
    sink_.blocks.clear();
    settings_.dtmf_enable = c.enabled;
    AudioCapture& capture = Capture(c.source);
    ASSERT_EQ(Open(capture), 0);
    loop_.RunFor(2000);
    EXPECT_EQ(Keys(), c.keys);
    for (const Message& m : messages_) EXPECT_EQ(m.lparam, c.source);
    // The signal is 1500 ms long but the run lasts 2000 ms: 20 buffers less the first give 19, so
    // blocks must keep coming after the file has ended.
    EXPECT_EQ(sink_.blocks.size(), 19u) << "blocks flow either way";
    capture.Close();
  }
}

TEST_F(AudioCaptureTest, DtmfCanBeSwitchedWhileOpen) {
  TestSignal signal(kRate);
  signal.Silence(signal.Samples(300)).Key('4', signal.Samples(150));
  signal.Silence(signal.Samples(500))
      .Key('8', signal.Samples(150))
      .Silence(1000);
  WriteReceiverFile("keys.wav", kRate, signal.samples());
  AudioCapture& capture = Capture();
  ASSERT_EQ(Open(capture), 0);
  loop_.RunFor(700);
  capture.SetDtmfEnable(false);
  loop_.RunFor(1000);
  EXPECT_EQ(Keys(), "4");
}

// The setup sheet's new thresholds reach the open receiver's decoder at
// once, without a reopen (which would discard a buffer and re-arm keys).
TEST_F(AudioCaptureTest, NewDtmfThresholdsApplyWhileOpen) {
  TestSignal signal(kRate);
  signal.Silence(signal.Samples(300));
  // By the rule behind the 3.16 below, 4 dB allows 10^0.4, about 2.51. The ratio 6000 / 2000 = 3
  // lies between the two limits, so only the change of twist decides whether this key is heard.
  signal.Tones({{697, 2000}, {1209, 6000}}, signal.Samples(300));  // 3x twist
  signal.Silence(signal.Samples(500));
  signal.Tones({{697, 2000}, {1209, 6000}}, signal.Samples(300));
  signal.Silence(signal.Samples(500));
  WriteReceiverFile("twisted.wav", kRate, signal.samples());
  AudioCapture& capture = Capture();
  ASSERT_EQ(Open(capture), 0);
  loop_.RunFor(900);
  EXPECT_EQ(Keys(), "") << "beyond the default twist of 4 dB";
  // Set at 900 ms, in the silence between the tones at 300 to 600 ms and 1100 to 1400 ms, so each
  // tone is judged under one set of thresholds.
  capture.SetDtmfThresholds({2, 5, 17});  // 5 dB allows 3.16
  loop_.RunFor(1000);
  EXPECT_EQ(Keys(), "1");
  EXPECT_EQ(devices_made_, 1);
}

struct DecoderCase {
  const char* what;
  DtmfDecoderKind decoder;
  int card_rate;  // the file's: converted to the station's kRate when other
  const char* keys;
};

// Keys of 40 ms with pauses of 40 ms, as a radio's memory sends them: the
// second decoder hears them, also from a card converted from 48000 Hz;
// the first, with its frames of 1024 samples, hears none.
TEST_F(AudioCaptureTest, TheReceiversDecoderIsTheOneTheSettingsName) {
  const DecoderCase kCases[] = {
      {"second decoder", DtmfDecoderKind::kGoertzel, kRate, "159#"},
      {"second decoder, card at 48000 Hz", DtmfDecoderKind::kGoertzel, 48000,
       "159#"},
      {"first decoder", DtmfDecoderKind::kSpectrum, kRate, ""},
  };
  for (const DecoderCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TestSignal signal(c.card_rate);
    signal.Silence(signal.Samples(300));
    for (char key : std::string("159#")) {
      signal.Key(key, signal.Samples(40)).Silence(signal.Samples(40));
    }
    signal.Silence(signal.Samples(500));
    WriteReceiverFile("fast.wav", c.card_rate, signal.samples());
    messages_.clear();
    settings_.dtmf_decoder = c.decoder;
    settings_.dtmf.twist_db = DefaultDtmfTwistDb(c.decoder);
    AudioCapture& capture = Capture();
    ASSERT_EQ(Open(capture), 0);
    loop_.RunFor(1500);
    EXPECT_EQ(Keys(), c.keys);
    capture.Close();
  }
}

TEST_F(AudioCaptureTest, KeyInTheFirstBufferIsNeverDecoded) {
  TestSignal signal(kRate);
  // The '7' lasts exactly one buffer, so no part of it reaches the second one, where the decoder
  // starts listening.
  signal.Key('7', kBlockSamples).Silence(signal.Samples(500));
  signal.Key('9', signal.Samples(200)).Silence(signal.Samples(500));
  WriteReceiverFile("keys.wav", kRate, signal.samples());
  ASSERT_EQ(Open(Capture()), 0);
  loop_.RunFor(1500);
  EXPECT_EQ(Keys(), "9");
}

struct RateCase {
  const char* what;
  int file_rate;     // what the device records
  int format_rate;   // what is asked of it (0: the block format)
  int station_rate;  // SampleRate
};

// The dominant frequency of `s` at `rate`, from its rising zero crossings.
double ToneHz(const std::vector<int16_t>& s, int rate) {
  int crossings = 0;
  // A full cycle rises through zero once, so the rises per second are the frequency: 600 of them
  // in 6615 samples at 11025 Hz give 1000 Hz.
  for (size_t i = 1; i < s.size(); ++i) crossings += s[i - 1] < 0 && s[i] >= 0;
  return crossings * static_cast<double>(rate) / static_cast<double>(s.size());
}

TEST_F(AudioCaptureTest, OtherDeviceRatesAreConvertedToTheStationRate) {
  const RateCase kCases[] = {
      {"card at 48000 Hz", 48000, 0, 11025},
      {"card at 44100 Hz", 44100, 0, 22050},
      {"line format at 7200 Hz", 7200, 7200, 11025},
      {"line format at the station rate", 8000, 8000, 8000},
  };
  for (const RateCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TestSignal signal(c.file_rate);
    signal.Silence(signal.Samples(300)).Key('6', signal.Samples(200));
    signal.Silence(signal.Samples(200))
        .Tones({{1000, 8000}}, signal.Samples(1000));
    signal.Silence(signal.Samples(1000));
    WriteReceiverFile("rate.wav", c.file_rate, signal.samples());
    messages_.clear();
    sink_.blocks.clear();
    settings_.sample_rate = c.station_rate;
    AudioCapture& capture = Capture();
    const WaveFormat format = WaveFormat::Pcm(c.format_rate);
    ASSERT_EQ(Open(capture, 3000, c.format_rate ? &format : nullptr), 0);
    EXPECT_EQ(capture.DeviceFormat().samples_per_sec, uint32_t(c.file_rate));
    loop_.RunFor(2500);
    EXPECT_EQ(Keys(), "6") << "the decoder hears the asked rate";
    // 24 buffers after the first; the converter's delay may hold back one.
    EXPECT_GE(sink_.blocks.size(), 23u);
    EXPECT_LE(sink_.blocks.size(), 24u);
    for (const Block& b : sink_.blocks) {
      ASSERT_EQ(b.samples.size() * 2, size_t(BlockBytes(c.station_rate)));
    }
    const std::vector<int16_t> all = sink_.All();
    // The tone block by block: 1000 Hz at the station rate, full level.
    const std::vector<int16_t> tone(all.begin() + c.station_rate * 6 / 10,
                                    all.begin() + c.station_rate * 12 / 10);
    EXPECT_NEAR(ToneHz(tone, c.station_rate), 1000, 20);
    EXPECT_NEAR(*std::max_element(tone.begin(), tone.end()), 8000, 400);
    capture.Close();
  }
}

TEST_F(AudioCaptureTest, CloseWaitsForEveryBufferBeforeClosingTheDevice) {
  AudioCapture& capture = Capture();
  ASSERT_EQ(Open(capture), 0);
  loop_.RunFor(450);
  ASSERT_EQ(capture.Outstanding(), 30);
  capture.Close();
  EXPECT_FALSE(capture.IsOpen());
  EXPECT_EQ(untaken_at_close_, 0)
      << "every buffer was back before the device closed";
  EXPECT_EQ(capture.Outstanding(), 0);
  const int before = wim_data_;
  const size_t blocks = sink_.blocks.size();
  loop_.RunFor(1000);
  EXPECT_EQ(wim_data_, before) << "no completion was left in the queue";
  EXPECT_EQ(sink_.blocks.size(), blocks);
  capture.Close();  // harmless twice
}

TEST_F(AudioCaptureTest, SinkMayCloseOrReopenTheCaptureFromABlock) {
  AudioCapture& capture = Capture();
  // Close runs here inside the delivery of a buffer already taken from the device. OnBlockDone
  // then finds the capture closed and must drop that buffer instead of giving it back.
  sink_.on_block = [&](int n) {
    if (n == 2) capture.Close();
    if (n == 3) {  // never reached unless the close failed
      ADD_FAILURE() << "a block after Close";
    }
  };
  ASSERT_EQ(Open(capture), 0);
  loop_.RunFor(1000);
  EXPECT_FALSE(capture.IsOpen());
  EXPECT_EQ(sink_.blocks.size(), 2u);
  EXPECT_EQ(untaken_at_close_, 0);

  sink_.blocks.clear();
  sink_.on_block = [&](int n) {
    // Acts on the first block only; blocks of the reopened capture are numbered from 2, so it
    // reopens just once.
    if (n == 1) {
      capture.Close();
      EXPECT_EQ(Open(capture), 0);
    }
  };
  const uint64_t start = loop_.Elapsed();
  ASSERT_EQ(Open(capture), 0);
  loop_.RunFor(1000);
  EXPECT_TRUE(capture.IsOpen());
  // A buffer of the old device given to the new one would make this 31.
  EXPECT_EQ(capture.Outstanding(), 30);
  // Reopened with the first block (199 ms): its own first buffer (298 ms)
  // goes back, then blocks at 398 ... 998 ms.
  EXPECT_EQ(sink_.blocks.size(), 8u);
  // Index 0 is the block that caused the reopening, so index 1 is the first from the new device:
  // 199 ms plus two buffers of 99.95 ms.
  EXPECT_EQ(sink_.blocks[1].at_ms - start, 398u);
}

struct FailCase {
  const char* what;
  int source;
  bool device_missing;
  std::string file;
  WaveFormat format;
  int code;
};

TEST_F(AudioCaptureTest, DeviceThatCannotOpenIsLoggedAndLeavesItClosed) {
  const FailCase kCases[] = {
      {"no such device", 0, true, "", WaveFormat::Pcm(kRate), 2},
      {"unreadable file", 1, false, "/nonexistent/rx.wav",
       WaveFormat::Pcm(kRate), 1},
      {"stereo asked", 0, false, "", WaveFormat::Pcm(kRate, 16, 2), 32},
      {"8-bit asked", 1, false, "", WaveFormat::Pcm(8000, 8), 32},
  };
  for (const FailCase& c : kCases) {
    SCOPED_TRACE(c.what);
    kept_log_.Clear();
    sink_.blocks.clear();
    device_missing_ = c.device_missing;
    file_ = c.file;
    AudioCapture& capture = Capture(c.source);
    EXPECT_EQ(capture.Open(0, &c.format, 3000, settings_), c.code);
    EXPECT_FALSE(capture.IsOpen());
    ASSERT_EQ(kept_log_.Entries().size(), 1u);
    EXPECT_EQ(kept_log_.Entries()[0].message,
              "Cannot start input audio monitor (" + std::to_string(c.code) +
                  " [" + std::to_string(c.source) + "])");
    EXPECT_FALSE(capture.LastError().IsOk());
    loop_.RunFor(500);
    EXPECT_TRUE(sink_.blocks.empty());
    capture.Close();
  }
}

}  // namespace

}  // namespace bw
