#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "audio/ChannelCapture.h"
#include "audio/SoundFilePlayer.h"
#include "audio/testing/MixerFixture.h"
#include "audio/testing/SoundFiles.h"

namespace bw {

namespace {

using Samples = std::vector<int16_t>;

// The played samples from the first non-zero one to the last non-zero one.
Samples Heard(const Samples& played) {
  auto first = std::find_if(played.begin(), played.end(),
                            [](int16_t s) { return s != 0; });
  auto last = std::find_if(played.rbegin(), played.rend(),
                           [](int16_t s) { return s != 0; });
  // With nothing but zeros, last.base() is the beginning and first the end, which would make a
  // reversed range below.
  if (first == played.end()) return {};
  // base() points one past the last non-zero sample, so that sample is kept: 0 5 0 7 0 gives 5 0
  // 7.
  return Samples(first, last.base());
}

// A start beyond the end is cut back to the size, and the empty range that leaves counts as
// silent.
bool AllZero(const Samples& s, size_t from) {
  return std::all_of(s.begin() + static_cast<long>(std::min(from, s.size())),
                     s.end(), [](int16_t v) { return v == 0; });
}

class SoundFilePlayerTest : public MixerFixture {
 protected:
  // Runs the loop until the player has ended and its end mark was seen.
  void PlayOut(uint64_t limit_ms = 60000) {
    // The limit keeps a worker that does not end from hanging the test; the caller's own checks
    // then fail.
    for (uint64_t t = 0; t < limit_ms && player_.IsPlaying(); t += 100)
      loop_.RunFor(100);
    // The worker is done once its end mark is written, while the channel may still hold audio.
    // This second lets the mixer play it and report the end.
    loop_.RunFor(1000);
  }

  // Declared in the derived class, so it is destroyed, and its worker joined, before the loop and
  // the mixer of the base.
  SoundFilePlayer player_{loop_, kRate};
};

TEST_F(SoundFilePlayerTest, WavAtTheStationRateReachesTheDeviceUnchanged) {
  OpenMixer(3);
  TempPath path("ramp.wav");
  const Samples file =
      NonZeroRamp(27000);  // 2.45 s: two whole reads and a part
  ASSERT_TRUE(WriteMonoWav(path, kRate, file));
  ASSERT_EQ(player_.Play(path, &mixer_, kAnncChannel, false), 0);
  EXPECT_TRUE(player_.IsPlaying());
  PlayOut();
  EXPECT_FALSE(player_.IsPlaying());
  // Heard strips the device's silence around the file; as the ramp has no zeros, it cannot cut
  // into the file itself.
  EXPECT_EQ(Heard(Played()), file);
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kAnncChannel), 1);
  EXPECT_EQ(CountMessages(WM_AUDIO_PAUSE, kTransmitMixer), 0);
}

// One file layout to write and play back; format holds libsndfile's container and sample type
// together.
struct RateCase {
  const char* what;
  int rate;
  int channels;
  int format;
};

TEST_F(SoundFilePlayerTest,
       OtherRatesAndLayoutsArriveAtTheStationRateWithTheirLength) {
  const RateCase cases[] = {
      {"8000 Hz", 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"22050 Hz 8-bit", 22050, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
      {"44100 Hz stereo", 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"48000 Hz float", 48000, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {"16000 Hz IMA ADPCM", 16000, 1, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.what);
    // 2.5 s of 500 Hz at a quarter of full scale.
    const size_t frames = static_cast<size_t>(c.rate) * 5 / 2;
    Samples s;
    for (size_t i = 0; i < frames; ++i) {
      // Each channel gets the same value, so that the mix to mono should keep the peak of 8192
      // checked below.
      const int16_t v =
          static_cast<int16_t>(8192 * std::sin(2 * M_PI * 500 * i / c.rate));
      for (int ch = 0; ch < c.channels; ++ch) s.push_back(v);
    }
    TempPath path("rate.wav");
    ASSERT_TRUE(WriteSoundFile(path, c.format, c.rate, c.channels, s));
    ChannelCapture capture;
    ASSERT_EQ(player_.Play(path, &capture, false), 0);
    loop_.RunFor(100);
    // Joins the worker before capture goes out of scope at the end of this pass. A worker that has
    // already ended writes no second end mark.
    player_.Stop();
    const Samples out = capture.Samples();
    // ADPCM rounds the file up to whole blocks: ask libsndfile.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.str().c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    sf_close(f);
    EXPECT_GE(static_cast<size_t>(info.frames), frames);
    // The division rounds down, so a fraction of a sample at the end is not expected. At 8000 Hz
    // the file has 20000 frames, which makes 2.5 seconds at the station rate.
    EXPECT_EQ(out.size(), static_cast<size_t>(info.frames) * kRate /
                              static_cast<size_t>(c.rate));
    EXPECT_EQ(capture.EndMarks(), 1);
    // Still 500 Hz: 1000 sign changes a second, away from the edges.
    int changes = 0;
    for (size_t i = kRate / 2 + 1; i < kRate * 3 / 2; ++i)
      changes += (out[i - 1] < 0) != (out[i] < 0);
    EXPECT_NEAR(changes, 1000, 4);
    EXPECT_NEAR(
        BlockPeak(Samples(out.begin() + kRate / 2, out.begin() + kRate * 2)),
        8192, 300);
  }
}

TEST_F(SoundFilePlayerTest, Mp3FilesPlayWholeAtTheStationRate) {
  // Encoded from 3 s (1 s of tone, 1.2 s of silence, 0.8 s of noise).
  const char* files[] = {"vbr-44100-stereo.mp3", "cbr64-44100-mono.mp3",
                         "id3-cbr32-22050-mono.mp3", "cbr16-8000-mono.mp3"};
  for (const char* name : files) {
    SCOPED_TRACE(name);
    ChannelCapture capture;
    ASSERT_EQ(player_.Play(TestDataPath(name), &capture, false), 0);
    loop_.RunFor(100);
    player_.Stop();
    const Samples out = capture.Samples();
    // MP3 holds whole frames and encoders pad the ends, so the output may be somewhat longer than
    // the 3 s that were encoded, but not shorter.
    EXPECT_GE(out.size(), 3u * kRate);
    EXPECT_LE(out.size(), 3u * kRate + 2000);
    // The noise of the last part is there.
    EXPECT_GT(BlockPeak(Samples(out.end() - kRate / 2, out.end())), 8000);
  }
}

TEST_F(SoundFilePlayerTest,
       UnreadablePathReturnsMinusOneAndLeavesPlaybackAlone) {
  OpenMixer(3);
  TempPath path("long.wav");
  ASSERT_TRUE(WriteMonoWav(path, kRate, NonZeroRamp(5 * kRate)));
  ASSERT_EQ(player_.Play(path, &mixer_, kAnncChannel, false), 0);
  loop_.RunFor(500);
  TempPath folder("folder.wav");
  std::filesystem::create_directory(folder.str());
  // A missing file and a folder are both refused by the open, before Play reaches Stop, so the
  // first playback goes on.
  EXPECT_EQ(player_.Play("/nonexistent/annc.wav", &mixer_, kAnncChannel, false),
            -1);
  EXPECT_EQ(player_.Play(folder, &mixer_, kAnncChannel, false), -1);
  EXPECT_TRUE(player_.IsPlaying());
  PlayOut();
  // An exact match shows that the two failed calls neither dropped nor repeated a sample.
  EXPECT_EQ(Heard(Played()), NonZeroRamp(5 * kRate));
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kAnncChannel), 1);
}

struct DamagedCase {
  const char* what;
  const char* name;
  std::string bytes;
};

TEST_F(SoundFilePlayerTest, DamagedOrUnknownFilesEndAtOnceWithTheEndMark) {
  // The length of 44 is needed: without it the string would end at the first zero byte, after five
  // characters.
  const std::string riff_empty_data = std::string(
      "RIFF\x24\0\0\0WAVEfmt "
      "\x10\0\0\0\x01\0\x01\0\x11\x2B\0\0\x22\x56\0\0\x02\0\x10\0data\0\0\0\0",
      44);
  const DamagedCase cases[] = {
      {"a text file named .wav", "text.wav", "Net tonight at eight.\n"},
      {"a WAV whose data chunk is empty", "empty.wav", riff_empty_data},
      {"an empty file", "nothing.mp3", ""},
      {"a text file named .mp3", "text.mp3", std::string(3000, 'a')},
      {"an unknown extension", "ramp.raw", std::string(4000, '\x40')},
      {"a path whose only .wav is its first character", ".wav",
       std::string(4000, '\x40')},
  };
  OpenMixer(3);
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture collects messages across cases; clearing them makes the count below belong to
    // this case alone.
    messages_.clear();
    // A folder for each case lets the file carry exactly the case's name, even one that is nothing
    // but an extension.
    TempPath folder("damaged");
    std::filesystem::create_directory(folder.str());
    const std::string path = folder.str() + "/" + c.name;
    WriteBytes(path, c.bytes);
    // Still 0, because the file can be opened; that it cannot be played is found out later, on the
    // worker.
    ASSERT_EQ(player_.Play(path, &mixer_, kAnncChannel, true), 0);
    loop_.RunFor(200);  // the end mark is seen at the next pass
    EXPECT_FALSE(player_.IsPlaying());
    EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kAnncChannel), 1);
  }
  // Covers all the cases at once. The bytes of 0x40 would be heard if a file were played as raw
  // samples.
  EXPECT_TRUE(Heard(Played()).empty());
}

TEST_F(SoundFilePlayerTest, CutOffMp3PlaysWhatIsThereAndEnds) {
  OpenMixer(3);
  ASSERT_EQ(player_.Play(TestDataPath("truncated-cbr64.mp3"), &mixer_,
                         kAnncChannel, false),
            0);
  PlayOut();
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kAnncChannel), 1);
  const size_t heard = Heard(Played()).size();
  EXPECT_GT(heard, 6000u);  // about 0.68 s
  EXPECT_LT(heard, 9000u);
}

TEST_F(SoundFilePlayerTest, QuietSecondsAreMarkedAsNaturalPauses) {
  // One-second blocks at the station rate: loud, peak 2047, peak 2048,
  // silent, loud. A block below 2048 after any other block is marked.
  Samples file;
  // Samples alternate between the peak and minus half of it, so the positive ones alone set each
  // second's peak.
  for (int16_t peak : {12000, 2047, 2048, 0, 12000}) {
    for (int i = 0; i < kRate; ++i)
      file.push_back(static_cast<int16_t>(i % 2 ? peak : -peak / 2));
  }
  TempPath path("quiet.wav");
  ASSERT_TRUE(WriteMonoWav(path, kRate, file));

  ChannelCapture capture;
  ASSERT_EQ(player_.Play(path, &capture, true), 0);
  loop_.RunFor(100);
  // Marks are positions in samples: second 1 with its peak of 2047 and second 3, which is silent.
  // Second 2 peaks at 2048, which is no longer below the limit.
  EXPECT_EQ(capture.PauseMarks(),
            (std::vector<size_t>{1u * kRate, 3u * kRate}));
  ChannelCapture unwatched;
  ASSERT_EQ(player_.Play(path, &unwatched, false), 0);
  loop_.RunFor(100);
  EXPECT_TRUE(unwatched.PauseMarks().empty());

  // At another rate the blocks are still whole seconds of the file: 1 s
  // of 500 Hz, 2.2 s of silence, 1 s of 500 Hz at 44100 Hz has its quiet
  // seconds at 1 and 2 s.
  Samples resampled;
  for (int i = 0; i < 44100; ++i) {
    resampled.push_back(
        static_cast<int16_t>(9000 * std::sin(2 * M_PI * 500 * i / 44100)));
  }
  // 44100 * 11 / 5 is 97020 samples or 2.2 s, so the silence fills seconds 1 and 2 and runs 0.2 s
  // into the next block, which is therefore not silent throughout.
  resampled.insert(resampled.end(), 44100 * 11 / 5, 0);
  resampled.insert(resampled.end(), resampled.begin(),
                   resampled.begin() + 44100);
  TempPath other("quiet44.wav");
  ASSERT_TRUE(WriteMonoWav(other, 44100, resampled));
  ChannelCapture converted;
  ASSERT_EQ(player_.Play(other, &converted, true), 0);
  loop_.RunFor(100);
  EXPECT_EQ(converted.PauseMarks(),
            (std::vector<size_t>{1u * kRate, 2u * kRate}));

  // Through the mixer each mark is one WM_AUDIO_PAUSE, although the
  // marked second meets a full channel many times.
  OpenMixer(3);
  ASSERT_EQ(player_.Play(path, &mixer_, kAnncChannel, true), 0);
  PlayOut();
  EXPECT_EQ(CountMessages(WM_AUDIO_PAUSE, 0), 2);
}

TEST_F(SoundFilePlayerTest,
       PauseHoldsBetweenBlocksAndResumeGoesOnWhereItStopped) {
  OpenMixer(3);
  TempPath path("ramp.wav");
  const Samples file = NonZeroRamp(6 * kRate);
  ASSERT_TRUE(WriteMonoWav(path, kRate, file));
  ASSERT_EQ(player_.Play(path, &mixer_, kAnncChannel, false), 0);
  loop_.RunFor(1500);
  player_.Pause();
  loop_.RunFor(4000);  // the block being written and the ring play out
  const size_t paused_at = Played().size();
  EXPECT_TRUE(player_.IsPlaying());
  // The channel has run empty while the worker is still held, so what follows on the device is
  // silence.
  EXPECT_EQ(mixer_.PendingBytes(kAnncChannel), 0);
  loop_.RunFor(2000);
  // Starts two device blocks before paused_at, so the end of the 4 s wait must have been silent
  // too.
  EXPECT_TRUE(AllZero(Played(), paused_at - 2 * kBlockSamples));
  player_.Resume();
  PlayOut();
  // Nothing lost, nothing twice: the non-silent samples are the file.
  Samples nonzero;
  // Dropping the zeros takes out the gap of the pause along with the silence before and after the
  // file.
  for (int16_t s : Played()) {
    if (s != 0) nonzero.push_back(s);
  }
  EXPECT_EQ(nonzero, file);
  // Running dry during the pause must not count as the end; the one message comes from the end
  // mark.
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kAnncChannel), 1);
}

TEST_F(SoundFilePlayerTest, StopEmptiesTheChannelAtOnceAndStillMarksTheEnd) {
  OpenMixer(3);
  TempPath path("ramp.wav");
  ASSERT_TRUE(WriteMonoWav(path, kRate, NonZeroRamp(10 * kRate)));
  ASSERT_EQ(player_.Play(path, &mixer_, kAnncChannel, false), 0);
  loop_.RunFor(2000);
  const uint64_t now = loop_.Elapsed();
  player_.Stop();
  // Stop breaks off the worker's wait for room, so no loop time may pass in it.
  EXPECT_EQ(loop_.Elapsed(), now);
  EXPECT_FALSE(player_.IsPlaying());
  EXPECT_EQ(mixer_.PendingBytes(kAnncChannel), 0);
  const size_t stopped_at = Played().size();
  loop_.RunFor(3000);
  EXPECT_TRUE(AllZero(Played(), stopped_at));
  // One from the reset, one from the end mark at the next pass.
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kAnncChannel), 2);
}

TEST_F(SoundFilePlayerTest, StopWhilePausedEndsAtOnce) {
  // The mixer's ring holds three blocks and the loop does not run before
  // the pause, so the player cannot get through the file first, however
  // slowly this thread gets to Pause.
  OpenMixer(3);
  TempPath path("ramp.wav");
  ASSERT_TRUE(WriteMonoWav(path, kRate, NonZeroRamp(5 * kRate)));
  player_.Pause();  // Play clears it
  ASSERT_EQ(player_.Play(path, &mixer_, kAnncChannel, false), 0);
  player_.Pause();
  loop_.RunFor(60000);
  EXPECT_TRUE(player_.IsPlaying());
  const uint64_t now = loop_.Elapsed();
  player_.Stop();
  EXPECT_EQ(loop_.Elapsed(), now);
  EXPECT_FALSE(player_.IsPlaying());
  loop_.RunFor(1000);
  EXPECT_LT(Heard(Played()).size(), 5u * kRate);
  // One from the reset, one from the end mark at the next pass.
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kAnncChannel), 2);
}

TEST_F(SoundFilePlayerTest, PlayWhilePlayingCutsTheFirstFileOff) {
  OpenMixer(3);
  // The capital extension also checks that the decoder is chosen without regard to case.
  TempPath first("first.wav"), second("second.WAV");
  // Constant samples of 1000 and -1000 tell the two files apart in what the device played.
  ASSERT_TRUE(WriteMonoWav(first, kRate, Samples(10 * kRate, 1000)));
  ASSERT_TRUE(WriteMonoWav(second, kRate, Samples(kRate, -1000)));
  ASSERT_EQ(player_.Play(first, &mixer_, kAnncChannel, false), 0);
  loop_.RunFor(1000);
  ASSERT_EQ(player_.Play(second, &mixer_, kAnncChannel, false), 0);
  PlayOut();
  const Samples played = Played();
  const long firsts = std::count(played.begin(), played.end(), 1000);
  EXPECT_GT(firsts, 0);
  // The first file would give 10 s; after 1 s of loop time less than 2 s of it may be heard.
  EXPECT_LT(firsts, 2 * kRate);
  EXPECT_EQ(std::count(played.begin(), played.end(), -1000), kRate);
  const auto last_first = std::find(played.rbegin(), played.rend(), 1000);
  const auto first_second = std::find(played.begin(), played.end(), -1000);
  // base() is one past the last 1000, so this says that every sample of the first file comes
  // before the second file's first.
  EXPECT_LT(last_first.base(), first_second + 1);
}

TEST_F(SoundFilePlayerTest, AnnouncementAgcLevelsBeforeTheChannel) {
  TempPath path("soft.wav");
  Samples file;
  for (int i = 0; i < kRate; ++i)
    file.push_back(static_cast<int16_t>(i % 3 == 0 ? 1000 : -999));
  ASSERT_TRUE(WriteMonoWav(path, kRate, file));
  // Must come before Play, since Begin copies the setting for the whole playback.
  player_.SetAgc(true);
  ChannelCapture capture;
  ASSERT_EQ(player_.Play(path, &capture, false), 0);
  loop_.RunFor(100);
  player_.Stop();
  // The gain drops from 50 to what the peak allows: 32766 / 1000.
  const Samples out = capture.Samples();
  ASSERT_EQ(out.size(), file.size());
  EXPECT_EQ(out[0], static_cast<int16_t>(std::trunc(1000 * 32.766)));
  // -999 * 32.766 is -32733.234, which is cut towards zero to -32733.
  EXPECT_EQ(out[1], static_cast<int16_t>(std::trunc(-999 * 32.766)));
}

}  // namespace

}  // namespace bw
