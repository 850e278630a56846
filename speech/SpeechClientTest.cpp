#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "audio/ChannelCapture.h"
#include "audio/testing/MixerFixture.h"
#include "audio/testing/SoundFiles.h"
#include "speech/SpeechClient.h"

// The build passes the library it made; without it, the loader's search.
#ifndef PARLERIN_LIBRARY_PATH
#define PARLERIN_LIBRARY_PATH "libparlerin.so"
#endif

namespace bw {

namespace {

using Samples = std::vector<int16_t>;

// The expected counts of three pauses and three marks rest on this text having three sentences.
constexpr char kThreeSentences[] =
    "The net starts at eight. Please check in with your call sign. Seventy "
    "three.";

// Drops silence so that sizes compare speech and not the idle output around it. Zero samples
// inside speech go too, alike in each run compared.
Samples NonZero(const Samples& s) {
  Samples out;
  std::copy_if(s.begin(), s.end(), std::back_inserter(out),
               [](int16_t v) { return v != 0; });
  return out;
}

class SpeechClientTest : public MixerFixture {
 protected:
  SpeechClientTest() { WriteBytes(text_, kThreeSentences); }

  // Advances in steps of 100 ms until the worker ends or the limit is reached, at most 1200 steps
  // by default. The last second lets queued audio play out and the final messages arrive.
  void SpeakOut(SpeechClient& client, uint64_t limit_ms = 120000) {
    for (uint64_t t = 0; t < limit_ms && client.IsSpeaking(); t += 100)
      loop_.RunFor(100);
    loop_.RunFor(1000);
  }

  TempPath text_{"annc.txt"};
  SpeechClient client_{loop_, kRate, PARLERIN_LIBRARY_PATH};
};

TEST_F(SpeechClientTest, ThreeSentencesGiveThreePausesAndOneChannelDone) {
  OpenMixer(3);
  ASSERT_EQ(client_.Speak(text_, &mixer_, kAnncChannel), 0);
  EXPECT_TRUE(client_.IsSpeaking());
  SpeakOut(client_);
  EXPECT_FALSE(client_.IsSpeaking());
  EXPECT_EQ(CountMessages(WM_AUDIO_PAUSE, 0), 3);
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kAnncChannel), 1);
  EXPECT_GT(NonZero(Played()).size(), 3u * kRate);  // several seconds of speech
}

TEST_F(SpeechClientTest, EachSentenceIsMarkedBeforeItsAudio) {
  ChannelCapture capture;
  // The capture is passed as a plain target, so no mixer is opened and the whole text is expected
  // within 100 ms of loop time.
  ASSERT_EQ(client_.Speak(text_, &capture), 0);
  loop_.RunFor(100);
  EXPECT_FALSE(client_.IsSpeaking());
  const std::vector<size_t> marks = capture.PauseMarks();
  const Samples audio = capture.Samples();
  ASSERT_EQ(marks.size(), 3u);
  // Marks are sample positions: 0 means the first sentence was announced before any audio.
  EXPECT_EQ(marks[0], 0u);
  // Each sentence has audio of its own: at least half a second.
  EXPECT_GT(marks[1], marks[0] + kRate / 2);
  EXPECT_GT(marks[2], marks[1] + kRate / 2);
  EXPECT_GT(audio.size(), marks[2] + kRate / 2);
  EXPECT_EQ(capture.EndMarks(), 1);
  EXPECT_EQ(capture.Resets(), 0);
}

TEST_F(SpeechClientTest, MissingTextFileReturnsMinusOneAndStartsNothing) {
  OpenMixer(3);
  EXPECT_EQ(client_.Speak("/nonexistent/annc.txt", &mixer_, kAnncChannel), -1);
  EXPECT_FALSE(client_.IsSpeaking());
  loop_.RunFor(500);
  // The open fails before a worker starts, so there is no end mark to report.
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kAnncChannel), 0);
}

TEST_F(SpeechClientTest, WithoutTheLibraryTheChannelIsDoneAtTheNextPass) {
  OpenMixer(3);
  SpeechClient missing(loop_, kRate, "/nonexistent/libparlerin.so");
  EXPECT_FALSE(missing.IsAvailable());
  // Speak still returns 0, because the library is loaded later, on the worker.
  ASSERT_EQ(missing.Speak(text_, &mixer_, kAnncChannel), 0);
  loop_.RunFor(100);  // the first pass comes at 99 ms
  EXPECT_FALSE(missing.IsSpeaking());
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kAnncChannel), 1);
  EXPECT_TRUE(NonZero(Played()).empty());
}

TEST_F(SpeechClientTest, MissingVoiceSpeaksNothingButStillEnds) {
  // Shows that the engine and default voice work, so the later false comes from the voice name.
  EXPECT_TRUE(client_.IsAvailable());
  // Made of permitted letters, so the library takes the name and reports the missing voice when
  // asked to say the text.
  client_.SetVoice("qqz");
  EXPECT_FALSE(client_.IsAvailable());
  ChannelCapture capture;
  ASSERT_EQ(client_.Speak(text_, &capture), 0);
  loop_.RunFor(100);
  EXPECT_FALSE(client_.IsSpeaking());
  EXPECT_TRUE(capture.Samples().empty());
  EXPECT_EQ(capture.EndMarks(), 1);
}

TEST_F(SpeechClientTest, StopEmptiesTheChannelAndNoMoreOfTheTextIsHeard) {
  OpenMixer(3);
  ASSERT_EQ(client_.Speak(text_, &mixer_, kAnncChannel), 0);
  // Long enough for speech to be under way, so Stop has a running worker to end.
  loop_.RunFor(1500);
  const uint64_t now = loop_.Elapsed();
  client_.Stop();
  // Stop joins the worker without moving the loop's time.
  EXPECT_EQ(loop_.Elapsed(), now);
  EXPECT_FALSE(client_.IsSpeaking());
  EXPECT_EQ(mixer_.PendingBytes(kAnncChannel), 0);
  // Marks the cut: output after this index must be silence, while speech before it is allowed.
  const size_t stopped_at = Played().size();
  loop_.RunFor(5000);
  const Samples played = Played();
  EXPECT_TRUE(std::all_of(played.begin() + static_cast<long>(stopped_at),
                          played.end(), [](int16_t s) { return s == 0; }));
  EXPECT_GE(CountMessages(WM_CHANNEL_DONE, kAnncChannel), 1);
}

TEST_F(SpeechClientTest, PauseHoldsTheRenderingAndResumeGoesOnWhereItStopped) {
  OpenMixer(3);
  ASSERT_EQ(client_.Speak(text_, &mixer_, kAnncChannel), 0);
  SpeakOut(client_);
  // The uninterrupted run gives the length that the paused run is measured against.
  const size_t straight = NonZero(Played()).size();

  // Clears the first run's output and messages, so the counts below belong to the second run
  // alone.
  played_.clear();
  messages_.clear();
  ASSERT_EQ(client_.Speak(text_, &mixer_, kAnncChannel), 0);
  loop_.RunFor(1200);
  client_.Pause();
  loop_.RunFor(1000);  // what was queued plays out
  // held_at counts all output and serves as an index; `before` counts the non-zero samples heard
  // up to the pause.
  const size_t held_at = Played().size();
  const size_t before = NonZero(Played()).size();
  loop_.RunFor(10000);
  EXPECT_TRUE(client_.IsSpeaking());
  const Samples during = Played();
  EXPECT_TRUE(std::all_of(during.begin() + static_cast<long>(held_at),
                          during.end(), [](int16_t s) { return s == 0; }));
  client_.Resume();
  SpeakOut(client_);
  // The rest of the text, neither again from its start nor cut short. (The
  // engine's rendering of one text differs by a few samples between runs.)
  EXPECT_GT(before, straight / 5);
  // With a straight run of 100000 samples, 98000 to 102000 pass. More than 20000 were heard before
  // the pause, so starting again would give over 120000 and fail.
  EXPECT_NEAR(static_cast<double>(NonZero(Played()).size()),
              static_cast<double>(straight), straight * 0.02);
  EXPECT_EQ(CountMessages(WM_AUDIO_PAUSE, 0), 3);
  EXPECT_EQ(CountMessages(WM_CHANNEL_DONE, kAnncChannel), 1);
}

}  // namespace

}  // namespace bw
