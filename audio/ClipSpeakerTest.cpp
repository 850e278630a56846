#include <gtest/gtest.h>

#include <algorithm>

#include "audio/ChannelCapture.h"
#include "audio/ClipSpeaker.h"
#include "audio/ReadbackText.h"
#include "audio/SilenceWatch.h"
#include "audio/testing/MixerFixture.h"
#include "audio/testing/SoundFiles.h"

namespace bw {

namespace {

using Samples = std::vector<int16_t>;

TEST(ClipLabelsTest, ListSplitsIntoTriples) {
  const ClipMap clips = ParseClipLabels(
      "0,0,620\r\n1,620,1217\r\n0.,5777,6377\r\nx,1,2 y 3 4\r\n"
      "bad,12a,40\r\nneg,-5,40\r\n9.,10860,11426\r\n\r\nlast,1");
  EXPECT_EQ(clips.size(), 6u);
  EXPECT_EQ(clips.at("0").end_ms, 620);
  EXPECT_EQ(clips.at("1").start_ms, 620);
  EXPECT_EQ(clips.at("0.").start_ms, 5777);
  EXPECT_EQ(clips.at("y").end_ms, 4);  // spaces separate too
  EXPECT_EQ(clips.at("9.").end_ms, 11426);
  EXPECT_EQ(clips.count("bad"), 0u);
  EXPECT_EQ(clips.count("neg"), 0u);
  EXPECT_EQ(clips.count("last"), 0u);  // incomplete
}

struct WordCase {
  const char* text;
  std::vector<std::string> clips;  // the labels played, in order
};

TEST(ClipLabelsTest, WordsFindTheirClipsWithTheFallbackFromPeriod) {
  ClipMap clips = ParseClipLabels("1,0,10 2,10,20 4,20,30 4.,30,40 5,40,50");
  const WordCase cases[] = {
      {"4.", {"4."}},
      {"5.", {"5"}},  // no "5.": its stem
      {"12.", {}},    // neither "12." nor "12"
      {"4;", {"4"}},  // split off: the plain digit
      {"1-2!4,5;\r\n4.", {"1", "2", "4", "5", "4."}},
      {"  1   2  ", {"1", "2"}},
      {"4..", {"4."}},  // one period comes off
      {".", {}},
      {"9 one 2", {"2"}},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> played;
    for (const std::string& w : SplitClipWords(c.text)) {
      const ClipSpan* span = FindClip(clips, w);
      if (!span) continue;
      for (const auto& [label, s] : clips) {
        if (&s == span) played.push_back(label);
      }
    }
    EXPECT_EQ(played, c.clips);
  }
}

TEST(ReadbackTextTest, DigitsAreSpacedAndGroupsEndInPeriods) {
  const std::pair<const char*, const char*> cases[] = {
      {"5551212", "5 5 5. 1 2 1 2."},
      {"18005551212", "1 8 0 0 5 5 5 1 2 1 2."},
      {"555-1212", "5 5 5 1 2 1 2."},  // 8 characters: no group period
      {"911", "9 1 1."},
      {"12a", "1 2"},  // the last position is no digit
      {"*5", " 5."},
      {"", ""},
  };
  for (const auto& [number, text] : cases) {
    SCOPED_TRACE(number);
    EXPECT_EQ(ReadbackText(number), text);
  }
}

// A recording of its own: 8-bit 11025 Hz mono, each clip 80 ms (882
// samples) of one level, so the output tells which clips were played in
// which order.
class ClipSpeakerTest : public MixerFixture {
 protected:
  static constexpr int16_t kLevels[] = {1024, 2048, 3072,  4096,
                                        5120, 6144, -1024, -2048};
  // Labels: "1" "2" "3" "4" "5" "5." "7" "long" (2.52 s)
  void SetUp() override {
    Samples s;
    std::string labels;
    const char* names[] = {"1", "2", "3", "4", "5", "5.", "7"};
    for (int i = 0; i < 7; ++i) {
      const long start = static_cast<long>(s.size()) * 1000 / 11025;
      s.insert(s.end(), 882, kLevels[i]);
      labels += std::string(names[i]) + "," + std::to_string(start) + "," +
                std::to_string(start + 80) + "\r\n";
    }
    const long start = static_cast<long>(s.size()) * 1000 / 11025;
    s.insert(s.end(), 27783, kLevels[7]);
    labels += "long," + std::to_string(start) + "," +
              std::to_string(start + 2520) + "\r\n\r\n";
    ASSERT_TRUE(
        WriteSoundFile(wave_, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 1, s));
    WriteBytes(labels_, labels);
    ASSERT_TRUE(speaker_.Load(wave_, labels_));
  }

  // The levels of the runs of equal samples, with their lengths.
  static std::vector<std::pair<int16_t, size_t>> Runs(const Samples& s) {
    std::vector<std::pair<int16_t, size_t>> runs;
    for (int16_t v : s) {
      if (v == 0) continue;
      if (runs.empty() || runs.back().first != v) runs.emplace_back(v, 0);
      ++runs.back().second;
    }
    return runs;
  }

  TempPath wave_{"clips.wav"}, labels_{"clips.txt"};
  ClipSpeaker speaker_{loop_};
};

TEST_F(ClipSpeakerTest, WordsPlayTheirClipsInOrderWithoutAnEndMark) {
  ChannelCapture capture;
  EXPECT_EQ(speaker_.Start("5 5 5. 1 2 9 3.", &capture, 11025), 1);
  loop_.RunFor(100);
  EXPECT_FALSE(speaker_.IsRunning());
  const auto runs = Runs(capture.Samples());
  // "9" has no clip; "3." falls back to "3".
  const std::vector<std::pair<int16_t, size_t>> expected = {
      {5120, 882 * 2}, {6144, 882}, {1024, 882}, {2048, 882}, {3072, 882}};
  EXPECT_EQ(runs, expected);
  EXPECT_EQ(capture.EndMarks(), 0);
  EXPECT_EQ(capture.Resets(), 0);
}

TEST_F(ClipSpeakerTest, OtherOutputRatesKeepEachClipsLength) {
  for (int rate : {8000, 22050}) {
    SCOPED_TRACE(rate);
    ChannelCapture capture;
    speaker_.Start("1 long", &capture, rate);
    loop_.RunFor(100);
    const size_t one = static_cast<size_t>(882) * rate / 11025;
    // 2520 ms is 27783 bytes of the recording, cut to an even 27782.
    const size_t two = static_cast<size_t>(27782) * rate / 11025;
    EXPECT_EQ(capture.Samples().size(), one + two);
  }
}

TEST_F(ClipSpeakerTest, StartWhileSpeakingCutsTheEarlierTextOff) {
  OpenMixer(3);
  speaker_.Start("long long long", &mixer_, kAnncChannel, kRate);
  loop_.RunFor(1000);
  EXPECT_TRUE(speaker_.IsRunning());
  speaker_.Start("7", &mixer_, kAnncChannel, kRate);
  loop_.RunFor(3000);
  EXPECT_FALSE(speaker_.IsRunning());
  const auto runs = Runs(Played());
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].first, -2048);
  EXPECT_LT(runs[0].second, 11025u);  // cut off, far from 7.5 s
  EXPECT_EQ(runs[1], (std::pair<int16_t, size_t>{-1024, 882}));
}

TEST_F(ClipSpeakerTest, StopDuringAClipResetsTheChannel) {
  OpenMixer(3);
  speaker_.Start("long", &mixer_, kAnncChannel, kRate);
  loop_.RunFor(500);
  speaker_.Stop();
  EXPECT_FALSE(speaker_.IsRunning());
  EXPECT_EQ(mixer_.PendingBytes(kAnncChannel), 0);
  loop_.Settle();
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kAnncChannel), 1);  // the reset's
}

TEST_F(ClipSpeakerTest, MissingOrUnusableFilesDoNotLoad) {
  ClipSpeaker other(loop_);
  EXPECT_FALSE(other.Load("/nonexistent/digits.wav", labels_));
  EXPECT_FALSE(other.Load(wave_, "/nonexistent/digits.txt"));
  TempPath text("notes.wav"), empty("empty.txt");
  WriteBytes(text, "not a recording");
  WriteBytes(empty, "\r\n");
  EXPECT_FALSE(other.Load(text, labels_));
  EXPECT_FALSE(other.Load(wave_, empty));
  // Nothing loaded: Start speaks nothing.
  ChannelCapture capture;
  EXPECT_EQ(other.Start("1 2", &capture, 11025), 1);
  loop_.RunFor(100);
  EXPECT_TRUE(capture.Samples().empty());
}

// Where a clip is cut from an 8-bit recording: its first byte and its
// length in bytes are each rounded down to even (one byte is one sample
// here), and a clip running past the data ends with it.
TEST(ClipCutTest, FirstByteAndLengthRoundDownToEven) {
  constexpr size_t kCount = 33075;  // an odd number of bytes of data
  Samples recording(kCount);
  for (size_t i = 0; i < kCount; ++i)
    recording[i] =
        static_cast<int16_t>((static_cast<int>(i % 251) - 125) * 256);
  TempPath wave("cut.wav"), labels("cut.txt");
  ASSERT_TRUE(WriteSoundFile(wave, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 1,
                             recording));
  WriteBytes(labels,
             "odd,600,1160\r\nfour,2419,2935\r\nfirst,0,520\r\n"
             "tail,2950,3100\r\n\r\n");
  struct Case {
    const char* word;
    size_t first, count;
  };
  const Case cases[] = {
      {"odd", 6614, 6174},    // 6615.0 bytes in
      {"four", 26668, 5688},  // 26669.475 in, 5688.9 long
      {"first", 0, 5732},     // 5733 long
      {"tail", 32522, 552},   // 32523.75 in; cut at the data's end (552)
  };
  VirtualTimeLoop loop;
  ClipSpeaker speaker(loop);
  ASSERT_TRUE(speaker.Load(wave, labels));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    ChannelCapture capture;
    speaker.Start(c.word, &capture, 11025);
    loop.RunFor(10);
    const Samples expected(
        recording.begin() + static_cast<long>(c.first),
        recording.begin() + static_cast<long>(c.first + c.count));
    EXPECT_EQ(capture.Samples(), expected);
  }
}

TEST(BuiltInDigitsTest, EveryDigitAndItsFallingFormSpeaks) {
  VirtualTimeLoop loop;
  ClipSpeaker speaker(loop);
  ASSERT_TRUE(speaker.Load());
  for (const char* word :
       {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",
        "0.", "1.", "2.", "3.", "4.", "5.", "6.", "7.", "8.", "9."}) {
    SCOPED_TRACE(word);
    ChannelCapture capture;
    speaker.Start(word, &capture, 8000);
    loop.RunFor(10);
    const Samples s = capture.Samples();
    EXPECT_GT(s.size(), 8000u * 3 / 10);  // every clip is a spoken word
    EXPECT_GT(BlockPeak(s), 4000);
  }
}

}  // namespace

}  // namespace bw
