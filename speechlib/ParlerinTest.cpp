// The speech library as the station meets it: loaded by file name with
// dlopen, reached only through its exported functions and the callback.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "speechlib/Parlerin.h"

namespace bw::parlerin {

namespace {

constexpr const char* kThreeSentences =
    "The repeater is on the air. The net starts at eight tonight. "
    "Seventy three.";

// The library's functions, found by name in a freshly loaded copy.
class Library {
 public:
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL keeps
  // the library's symbols from satisfying lookups by libraries loaded afterwards.
  Library() : handle_(dlopen(PARLERIN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) return;
    Find(set, "SetCallbackAndFormat");
    Find(create, "ParlerinTalkCreate");
    Find(release, "ParlerinTalkRelease");
    Find(set_voice, "ParlerinTalkSetVoice");
    Find(say, "ParlerinTalkSay");
    Find(write, "ParlerinTalkWrite");
    Find(seek, "ParlerinTalkSeek");
    Find(get_format, "ParlerinTalkGetFormat");
    Find(voice_available, "ParlerinVoiceAvailable");
    Find(can_unload, "ParlerinCanUnloadNow");
  }
  ~Library() {
    if (handle_ == nullptr) return;
    set(nullptr, nullptr, nullptr);  // as the station does before unloading
    dlclose(handle_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // True only when the library opened and Find got an address for all the names asked for. Tests
  // check it before calling through the pointers.
  bool Loaded() const { return handle_ != nullptr && complete_; }

  ParlerinSetCallbackAndFormatFn set = nullptr;
  ParlerinTalkCreateFn create = nullptr;
  ParlerinTalkReleaseFn release = nullptr;
  ParlerinTalkSetVoiceFn set_voice = nullptr;
  ParlerinTalkSayFn say = nullptr;
  ParlerinTalkWriteFn write = nullptr;
  ParlerinTalkSeekFn seek = nullptr;
  ParlerinTalkGetFormatFn get_format = nullptr;
  ParlerinVoiceAvailableFn voice_available = nullptr;
  ParlerinCanUnloadNowFn can_unload = nullptr;

 private:
  // Fn is deduced from the member passed in, so the cast is only as right as the function types in
  // Parlerin.h; dlsym cannot check a signature. One missing name clears complete_, and nothing
  // sets it again.
  template <typename Fn>
  void Find(Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(dlsym(handle_, name));
    if (fn == nullptr) complete_ = false;
  }

  void* handle_;
  bool complete_ = true;
};

// Builds a consistent PCM record: one 16-bit channel makes a 2-byte block, so 11025 Hz gives 22050
// bytes per second. Tests start from it and alter one field to get a format that must be refused.
ParlerinWaveFormat Pcm16Mono(uint32_t rate) {
  ParlerinWaveFormat f{};
  f.format_tag = 1;
  f.channels = 1;
  f.samples_per_sec = rate;
  f.avg_bytes_per_sec = 2 * rate;
  f.block_align = 2;
  f.bits_per_sample = 16;
  return f;
}

// What one callback context heard, in order.
struct Heard {
  struct Message {
    int32_t message;
    size_t audio_before;  // samples of audio heard before this message
    uint32_t length;
  };
  std::vector<Message> messages;
  std::vector<int16_t> audio;
  int odd_lengths = 0;
  int32_t result = 1;         // what the callback answers
  // The default of -1 turns this off. With 1, audio messages 0 and 1 are recorded and the second
  // is answered with 0.
  int stop_after_audio = -1;  // answer 0 at this audio message, counting from 0

  int AudioMessages() const { return Count(PARLERIN_MSG_AUDIO); }
  int Sentences() const { return Count(PARLERIN_MSG_SENTENCE); }
  int Count(int32_t message) const {
    return static_cast<int>(std::count_if(
        messages.begin(), messages.end(),
        [message](const Message& m) { return m.message == message; }));
  }
  // Turns the sentence messages into sample offsets in `audio`, so a test can slice the recording
  // by sentence.
  std::vector<size_t> SentenceStarts() const {
    std::vector<size_t> starts;
    for (const Message& m : messages)
      if (m.message == PARLERIN_MSG_SENTENCE) starts.push_back(m.audio_before);
    return starts;
  }
};

// The callback most tests install; `context` must point to a Heard that outlives the Say. It
// records a message before deciding the answer, so a refused message still shows up in the counts.
int32_t Record(void* context, int32_t message, const void* data,
               uint32_t length) {
  Heard& heard = *static_cast<Heard*>(context);
  // The audio size is read before this message's samples are appended, so audio_before leaves them
  // out.
  heard.messages.push_back({message, heard.audio.size(), length});
  if (message == PARLERIN_MSG_AUDIO) {
    // length / 2 below would silently drop a trailing odd byte, so odd lengths are counted for a
    // test to check.
    if (length % 2 != 0) ++heard.odd_lengths;
    const auto* samples = static_cast<const int16_t*>(data);
    heard.audio.insert(heard.audio.end(), samples, samples + length / 2);
    if (heard.stop_after_audio >= 0 &&
        heard.AudioMessages() > heard.stop_after_audio)
      return 0;
  }
  return heard.result;
}

// Largest absolute sample in [from, to). `to` is clamped to the recording, and an empty range
// gives 0. Widening to int first lets -32768 count as 32768, which int16_t cannot hold.
int Peak(const std::vector<int16_t>& audio, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, audio.size()); ++i)
    peak = std::max(peak, std::abs(static_cast<int>(audio[i])));
  return peak;
}

class ParlerinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here skips the test body, but TearDown still runs, which is why it checks
    // talk_ for null.
    ASSERT_TRUE(lib_.Loaded()) << dlerror();
    talk_ = lib_.create();
    ASSERT_NE(nullptr, talk_);
  }
  void TearDown() override {
    // Runs before lib_ is destroyed, so the talk is released while the library's code is still
    // mapped.
    if (talk_ != nullptr) lib_.release(talk_);
  }

  // Installs `heard` at `rate` and says `text`.
  int32_t SayAt(uint32_t rate, Heard& heard, const char* text) {
    const ParlerinWaveFormat format = Pcm16Mono(rate);
    // EXPECT rather than ASSERT, because the fatal macros return without a value and cannot be
    // used in a function that returns int32_t.
    EXPECT_EQ(1, lib_.set(Record, &heard, &format));
    return lib_.say(talk_, text);
  }

  uint64_t Position() {
    uint64_t position = ~0ull;
    EXPECT_EQ(PARLERIN_OK, lib_.seek(talk_, 0, PARLERIN_SEEK_CUR, &position));
    return position;
  }

  Library lib_;
  ParlerinTalk* talk_ = nullptr;
};

TEST(ParlerinLibraryTest, ExportsExactlyItsOwnFunctions) {
  const std::string command =
      std::string("nm -D --defined-only '") + PARLERIN_LIBRARY_PATH + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::set<std::string> exported;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    char type = 0;
    char name[400];
    if (std::sscanf(line, "%*s %c %399s", &type, name) == 2 &&
        (type == 'T' || type == 'D' || type == 'B' || type == 'W' ||
         type == 'V' || type == 'R'))
      exported.insert(name);
  }
  ASSERT_EQ(0, pclose(pipe)) << "nm failed";
  const std::set<std::string> expected = {
      "SetCallbackAndFormat", "ParlerinTalkCreate",    "ParlerinTalkRelease",
      "ParlerinTalkSetVoice", "ParlerinTalkSay",       "ParlerinTalkWrite",
      "ParlerinTalkSeek",     "ParlerinTalkGetFormat", "ParlerinVoiceAvailable",
      "ParlerinCanUnloadNow"};
  EXPECT_EQ(expected, exported);
}

TEST_F(ParlerinTest, AudioArrivesInTheInstalledFormat) {
  // 22050 must stay first: that round sets reference_seconds, which the later rounds are compared
  // with.
  constexpr uint32_t kRates[] = {22050, 11025, 8000};
  double reference_seconds = 0;
  for (const uint32_t rate : kRates) {
    SCOPED_TRACE(rate);
    Heard heard;
    const uint64_t before = Position();
    ASSERT_EQ(PARLERIN_OK, SayAt(rate, heard, "Testing, one two three."));
    EXPECT_EQ(0, heard.odd_lengths);
    EXPECT_GT(heard.AudioMessages(), 1);
    for (const Heard::Message& m : heard.messages) {
      if (m.message == PARLERIN_MSG_AUDIO) {
        EXPECT_GT(m.length, 0u);
      }
    }
    EXPECT_GT(Peak(heard.audio, 0, heard.audio.size()), 4000);
    // The position counts bytes and the recording counts samples, hence the factor 2. The talk is
    // shared by the three rounds, so the check is relative to `before`.
    EXPECT_EQ(before + 2 * heard.audio.size(), Position());

    // The same speech lasts as long at every rate: the samples were
    // converted, not relabelled. (The engine's timing varies by a few ms
    // from one rendering to the next.)
    const double seconds = static_cast<double>(heard.audio.size()) / rate;
    if (rate == 22050) {
      reference_seconds = seconds;
      EXPECT_GT(seconds, 0.8);
    } else {
      // Samples passed on unconverted but labelled 11025 Hz would seem to last twice as long as
      // the 22050 Hz reference, far outside 0.05 s.
      EXPECT_NEAR(reference_seconds, seconds, 0.05);
    }
  }
}

TEST_F(ParlerinTest, ThreeSentencesGiveThreeBoundariesInOrder) {
  Heard heard;
  ASSERT_EQ(PARLERIN_OK, SayAt(11025, heard, kThreeSentences));
  const std::vector<size_t> starts = heard.SentenceStarts();
  // Fatal, because the lines below index starts[0] to starts[2].
  ASSERT_EQ(3u, starts.size());
  EXPECT_EQ(0u, starts[0]) << "the first sentence starts before its audio";
  const size_t end = heard.audio.size();
  // The end of the audio closes the last sentence, so sentence s covers bounds[s] up to bounds[s +
  // 1].
  const size_t bounds[] = {starts[0], starts[1], starts[2], end};
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    // Each sentence holds speech of its own...
    EXPECT_GT(bounds[s + 1] - bounds[s], 11025u / 2);
    EXPECT_GT(Peak(heard.audio, bounds[s], bounds[s + 1]), 4000);
  }
  // ...and a later boundary sits where its sentence's sound begins, after
  // the pause that ends the one before.
  constexpr size_t k50ms = 11025 / 20;
  // Starts at 1 because nothing comes before the first sentence: with starts[0] at 0, starts[s] -
  // k50ms would wrap around as an unsigned value. At 11025 Hz, k50ms is 551 samples.
  for (int s = 1; s < 3; ++s) {
    SCOPED_TRACE(s);
    EXPECT_LT(Peak(heard.audio, starts[s] - k50ms, starts[s]), 100);
    EXPECT_GT(Peak(heard.audio, starts[s], starts[s] + k50ms), 1000);
  }
}

// Empty text counts as success, not as a bad argument, and produces no sentence message either.
TEST_F(ParlerinTest, EmptyTextSpeaksNothing) {
  Heard heard;
  EXPECT_EQ(PARLERIN_OK, SayAt(11025, heard, ""));
  EXPECT_TRUE(heard.messages.empty());
  EXPECT_EQ(0u, Position());
}

// SayAt installs a good format first, so the refusal can only come from the null argument and not
// from the format check.
TEST_F(ParlerinTest, NullTextOrTalkIsRefused) {
  Heard heard;
  EXPECT_EQ(PARLERIN_E_ARGUMENT, SayAt(11025, heard, nullptr));
  EXPECT_EQ(PARLERIN_E_ARGUMENT, lib_.say(nullptr, "Hello."));
  EXPECT_TRUE(heard.messages.empty());
}

TEST_F(ParlerinTest, MissingVoiceIsReportedWithoutCallbacks) {
  EXPECT_EQ(0, lib_.voice_available("xx-no-such-voice"));
  EXPECT_EQ(1, lib_.voice_available(nullptr));
  EXPECT_EQ(1, lib_.voice_available("en-gb"));

  // A well-formed name is accepted here even though no such voice exists; the error appears only
  // when Say needs the voice. Names of a bad form are refused by SetVoice itself, as the next test
  // shows.
  ASSERT_EQ(PARLERIN_OK, lib_.set_voice(talk_, "xx-no-such-voice"));
  Heard heard;
  EXPECT_EQ(PARLERIN_E_NO_VOICE, SayAt(11025, heard, "Hello there."));
  EXPECT_TRUE(heard.messages.empty());

  // Back to the default voice, the engine speaks again.
  ASSERT_EQ(PARLERIN_OK, lib_.set_voice(talk_, nullptr));
  EXPECT_EQ(PARLERIN_OK, SayAt(11025, heard, "Hello there."));
  EXPECT_EQ(1, heard.Sentences());
}

TEST_F(ParlerinTest, VoiceNamesThatLookLikePathsAreRefused) {
  constexpr const char* kNames[] = {"../en", "/usr/share/x", "en us",
                                    "en\n",  "mb/mb-en1",    "mb-en1"};
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    EXPECT_EQ(PARLERIN_E_NO_VOICE, lib_.set_voice(talk_, name));
    EXPECT_EQ(0, lib_.voice_available(name));
  }
  Heard heard;  // the refused names changed nothing
  EXPECT_EQ(PARLERIN_OK, SayAt(11025, heard, "Hello."));
}

TEST_F(ParlerinTest, ReplacedCallbackHearsOnlyTheNextSay) {
  Heard first;
  ASSERT_EQ(PARLERIN_OK, SayAt(8000, first, "First call."));
  const size_t first_heard = first.messages.size();
  const size_t first_samples = first.audio.size();
  ASSERT_GT(first_heard, 0u);

  Heard second;
  ASSERT_EQ(PARLERIN_OK, SayAt(22050, second, "First call."));
  EXPECT_EQ(first_heard, first.messages.size())
      << "the old callback was called";
  EXPECT_EQ(1, second.Sentences());
  // The new format came with the new callback.
  EXPECT_NEAR(22050.0 / 8000.0,
              static_cast<double>(second.audio.size()) / first_samples, 0.01);

  // Disconnected: rendered and counted, heard by nobody.
  lib_.set(nullptr, nullptr, nullptr);
  const ParlerinWaveFormat format = Pcm16Mono(11025);
  lib_.set(nullptr, nullptr, &format);
  const uint64_t before = Position();
  EXPECT_EQ(PARLERIN_OK, lib_.say(talk_, "First call."));
  EXPECT_GT(Position(), before);
  EXPECT_EQ(first_heard, first.messages.size());
}

TEST_F(ParlerinTest, CallbackAnsweringZeroStopsTheSay) {
  Heard heard;
  // Message 1 is the second audio message, so exactly two must be recorded. A third would mean
  // that the engine's later output still reached the host.
  heard.stop_after_audio = 1;
  EXPECT_EQ(PARLERIN_STOPPED, SayAt(11025, heard, kThreeSentences));
  EXPECT_EQ(2, heard.AudioMessages()) << "callbacks went on after the stop";

  // A stopped Say must leave no leftover text or stop flag behind, so the full three sentences are
  // expected from the same talk.
  Heard again;  // the engine is ready for the next text
  EXPECT_EQ(PARLERIN_OK, SayAt(11025, again, kThreeSentences));
  EXPECT_EQ(3, again.Sentences());
}

TEST_F(ParlerinTest, StopAtASentenceBoundaryEndsTheSay) {
  Heard heard;
  heard.result = 0;  // refuses the first message, a sentence start
  EXPECT_EQ(PARLERIN_STOPPED, SayAt(11025, heard, kThreeSentences));
  // The single message is the refused one: no audio follows it, and the remaining sentences are
  // not announced.
  EXPECT_EQ(1u, heard.messages.size());
}

struct FormatCase {
  const char* what;
  ParlerinWaveFormat format;
};

TEST_F(ParlerinTest, FormatsItCannotRenderAreRefusedBeforeSpeaking) {
  ParlerinWaveFormat stereo = Pcm16Mono(11025);
  stereo.channels = 2;
  ParlerinWaveFormat eight_bit = Pcm16Mono(11025);
  eight_bit.bits_per_sample = 8;
  ParlerinWaveFormat not_pcm = Pcm16Mono(11025);
  not_pcm.format_tag = 0x55;
  const FormatCase cases[] = {
      {"stereo", stereo},
      {"8-bit", eight_bit},
      {"not PCM", not_pcm},
      {"0 Hz", Pcm16Mono(0)},
      {"too fast", Pcm16Mono(200000)},
      {"none installed", ParlerinWaveFormat{}},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.what);
    Heard heard;
    lib_.set(Record, &heard, &c.format);
    EXPECT_EQ(PARLERIN_E_FORMAT, lib_.say(talk_, "Hello."));
    EXPECT_TRUE(heard.messages.empty());
  }
  Heard heard;
  lib_.set(Record, &heard, nullptr);
  EXPECT_EQ(PARLERIN_E_FORMAT, lib_.say(talk_, "Hello."));
}

// Say is not reentrant: a call from inside the callback gets PARLERIN_E_BUSY at once, on the
// speaking talk and on a different one alike. Waiting instead would deadlock, as the outer Say
// cannot go on until the callback returns.
TEST_F(ParlerinTest, SayInsideTheCallbackIsRefused) {
  struct Nested {
    Library* lib;
    ParlerinTalk* same;
    ParlerinTalk* other;
    // 99 marks a nested call that has not been made yet. It also fails the final checks if the
    // callback does not run.
    int32_t same_result = 99;
    int32_t other_result = 99;
  };
  ParlerinTalk* other = lib_.create();
  ASSERT_NE(nullptr, other);
  Nested nested{&lib_, talk_, other};
  const ParlerinWaveFormat format = Pcm16Mono(11025);
  // A lambda converts to a plain function pointer only without captures, so its state travels
  // through the context pointer.
  lib_.set(
      [](void* context, int32_t, const void*, uint32_t) -> int32_t {
        auto& n = *static_cast<Nested*>(context);
        // Only the first message makes the nested calls; once same_result has changed, later
        // messages just answer 1.
        if (n.same_result == 99) {
          n.same_result = n.lib->say(n.same, "Again.");
          n.other_result = n.lib->say(n.other, "Again.");
        }
        return 1;
      },
      &nested, &format);
  EXPECT_EQ(PARLERIN_OK, lib_.say(talk_, "Hello."));
  EXPECT_EQ(PARLERIN_E_BUSY, nested.same_result);
  EXPECT_EQ(PARLERIN_E_BUSY, nested.other_result);
  lib_.release(other);
}

// Unlike a nested call, a Say from another thread must succeed even if it overlaps the first. The
// installed link is shared by both talks.
TEST_F(ParlerinTest, TwoTalksOnTwoThreadsBothFinish) {
  ParlerinTalk* other = lib_.create();
  ASSERT_NE(nullptr, other);
  const ParlerinWaveFormat format = Pcm16Mono(11025);
  // No callback is installed, so the threads share no recorder that would need a lock; the
  // positions serve as evidence instead.
  lib_.set(nullptr, nullptr, &format);
  // Each thread writes its own element, and both are read only after the joins, so no further
  // synchronization is needed.
  int32_t results[2] = {99, 99};
  std::thread a([&] { results[0] = lib_.say(talk_, kThreeSentences); });
  std::thread b([&] { results[1] = lib_.say(other, kThreeSentences); });
  a.join();
  b.join();
  EXPECT_EQ(PARLERIN_OK, results[0]);
  EXPECT_EQ(PARLERIN_OK, results[1]);
  uint64_t other_position = 0;
  lib_.seek(other, 0, PARLERIN_SEEK_CUR, &other_position);
  // Both rendered the whole text (to within the engine's own jitter).
  EXPECT_NEAR(static_cast<double>(Position()),
              static_cast<double>(other_position), 0.02 * other_position);
  // 2 * 11025 * 3 is 66150 bytes, three seconds of audio. This rules out two talks that agree
  // because both stopped early.
  EXPECT_GT(other_position, 2u * 11025 * 3);
  lib_.release(other);
}

// The block is 8 bytes, so the position goes to 8 and then 16. Write needs neither a callback nor
// a format, and passing null for `written` is allowed.
TEST_F(ParlerinTest, WriteHandsTheBytesOnAndCountsThem) {
  const int16_t block[] = {1, -2, 3, -4};
  uint32_t written = 0;
  // No callback installed: nothing heard, still counted.
  EXPECT_EQ(PARLERIN_OK, lib_.write(talk_, block, sizeof block, &written));
  EXPECT_EQ(sizeof block, written);
  EXPECT_EQ(sizeof block, Position());

  Heard heard;
  const ParlerinWaveFormat format = Pcm16Mono(8000);
  lib_.set(Record, &heard, &format);
  EXPECT_EQ(PARLERIN_OK, lib_.write(talk_, block, sizeof block, nullptr));
  ASSERT_EQ(1u, heard.messages.size());
  EXPECT_EQ(sizeof block, heard.messages[0].length);
  EXPECT_EQ(std::vector<int16_t>(block, block + 4), heard.audio);
  EXPECT_EQ(2 * sizeof block, Position());

  // Null data is fine with a count of 0, but it is refused below with a count of 2.
  EXPECT_EQ(PARLERIN_OK, lib_.write(talk_, nullptr, 0, &written));
  EXPECT_EQ(0u, written);
  EXPECT_EQ(1u, heard.messages.size()) << "an empty write was handed on";
  EXPECT_EQ(PARLERIN_E_ARGUMENT, lib_.write(talk_, nullptr, 2, &written));
}

struct SeekCase {
  const char* what;
  int64_t move;
  int32_t origin;
  int32_t result;
  // A refused seek must leave the position alone, so the failing rows expect 100 again.
  uint64_t position;  // after the seek, starting from 100
};

constexpr SeekCase kSeekCases[] = {
    {"from the start", 40, PARLERIN_SEEK_SET, PARLERIN_OK, 40},
    {"forward from here", 5, PARLERIN_SEEK_CUR, PARLERIN_OK, 105},
    {"back from here", -30, PARLERIN_SEEK_CUR, PARLERIN_OK, 70},
    {"back to the start", -100, PARLERIN_SEEK_CUR, PARLERIN_OK, 0},
    {"past 4 GiB from here", 0x100000000ll, PARLERIN_SEEK_CUR, PARLERIN_OK,
     0x100000064ull},
    {"from the end is always 0", 77, PARLERIN_SEEK_END, PARLERIN_OK, 0},
    {"before the start from here", -101, PARLERIN_SEEK_CUR, PARLERIN_E_ARGUMENT,
     100},
    {"before the start", -1, PARLERIN_SEEK_SET, PARLERIN_E_ARGUMENT, 100},
    {"unknown origin", 0, 3, PARLERIN_E_ARGUMENT, 100},
};

TEST_F(ParlerinTest, SeekFollowsTheTable) {
  for (const SeekCase& c : kSeekCases) {
    SCOPED_TRACE(c.what);
    // Puts the talk back at 100 before each row, so rows do not depend on their order. It also
    // shows that a null new_position is accepted.
    ASSERT_EQ(PARLERIN_OK, lib_.seek(talk_, 100, PARLERIN_SEEK_SET, nullptr));
    // No row expects 12345, so a successful seek that fails to report its result is caught.
    uint64_t reported = 12345;
    EXPECT_EQ(c.result, lib_.seek(talk_, c.move, c.origin, &reported));
    if (c.result == PARLERIN_OK) {
      EXPECT_EQ(c.position, reported);
    }
    // Reads the position again with a separate seek, which also covers the rows whose reported
    // value is not checked.
    EXPECT_EQ(c.position, Position());
  }
}

TEST_F(ParlerinTest, GetFormatGivesTheInstalledEighteenBytes) {
  ParlerinWaveFormat got;
  std::memset(&got, 0xAB, sizeof got);
  ASSERT_EQ(PARLERIN_OK, lib_.get_format(talk_, &got));
  EXPECT_EQ(0, std::memcmp(&got, "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 18))
      << "nothing installed reads as zeros";

  // A record that claims extra bytes: they are neither read nor reported.
  ParlerinWaveFormat installed = Pcm16Mono(8000);
  installed.extra_size = 12;
  lib_.set(nullptr, nullptr, &installed);
  ASSERT_EQ(PARLERIN_OK, lib_.get_format(talk_, &got));
  const unsigned char expected[18] = {1,    0, 1, 0, 0x40, 0x1F, 0, 0, 0x80,
                                      0x3E, 0, 0, 2, 0,    16,   0, 0, 0};
  EXPECT_EQ(0, std::memcmp(expected, &got, 18));
  EXPECT_EQ(PARLERIN_E_ARGUMENT, lib_.get_format(talk_, nullptr));
  EXPECT_EQ(PARLERIN_E_ARGUMENT, lib_.get_format(nullptr, &got));
}

TEST_F(ParlerinTest, CanUnloadOnlyWithoutLiveTalks) {
  EXPECT_EQ(0, lib_.can_unload());
  lib_.release(talk_);
  // Stops TearDown from releasing the same talk twice.
  talk_ = nullptr;
  EXPECT_EQ(1, lib_.can_unload());
}

// Uses plain TEST because a fixture's own Library would keep the file loaded, and dlopen would
// then return the same copy with its state intact.
TEST(ParlerinReloadTest, SpeaksAgainAfterUnloadAndReload) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Library lib;
    ASSERT_TRUE(lib.Loaded());
    ParlerinTalk* talk = lib.create();
    Heard heard;
    const ParlerinWaveFormat format = Pcm16Mono(11025);
    lib.set(Record, &heard, &format);
    EXPECT_EQ(PARLERIN_OK, lib.say(talk, "Again and again."));
    EXPECT_EQ(1, heard.Sentences());
    EXPECT_GT(heard.audio.size(), 11025u / 2);
    // Must come before the end of the loop body, where ~Library unloads the code that release
    // runs.
    lib.release(talk);
  }
}

}  // namespace

}  // namespace bw::parlerin
