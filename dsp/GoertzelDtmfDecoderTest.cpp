#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "dsp/DtmfTestTones.h"
#include "dsp/GoertzelDtmfDecoder.h"
#include "dsp/MonoSoundFile.h"

namespace bw {

namespace {

constexpr int kStationRates[] = {8000, 11025, 22050};
constexpr const char* kAllKeys = "123A456B789C*0#D";

struct Thresholds {
  float tolerance_pct = 2;
  float twist_db = kGoertzelDefaultTwistDb;
  float sn_db = 17;
};

// Feeds `samples` in pieces of `piece` samples; the keys in order.
std::vector<DtmfKey> DecodeKeys(int rate, const std::vector<int16_t>& samples,
                                size_t piece, const Thresholds& t = {}) {
  GoertzelDtmfDecoder decoder;
  decoder.Init(rate, rate / 10, t.tolerance_pct, t.twist_db, t.sn_db);
  std::vector<DtmfKey> keys;
  std::span<const int16_t> rest(samples);
  while (!rest.empty()) {
    const size_t n = std::min(piece, rest.size());
    for (const DtmfKey& k : decoder.Feed(rest.first(n))) keys.push_back(k);
    rest = rest.subspan(n);
  }
  return keys;
}

// The keys heard in 100 ms capture blocks.
std::string Decode(int rate, const std::vector<int16_t>& samples,
                   const Thresholds& t = {}) {
  std::string text;
  for (const DtmfKey& k : DecodeKeys(rate, samples, rate / 10, t))
    text += k.key;
  return text;
}

// White noise whose power in 0-4000 Hz is `snr_db` below `signal_power`,
// with the same density at every rate.
void AddNoise(std::vector<int16_t>& samples, int rate, double signal_power,
              double snr_db, uint32_t seed) {
  std::mt19937 rng(seed);
  const double sigma =
      std::sqrt(signal_power / std::pow(10, snr_db / 10) * rate / 8000.0);
  std::normal_distribution<double> noise(0, sigma);
  for (int16_t& v : samples) {
    v = static_cast<int16_t>(std::clamp(v + noise(rng), -32768.0, 32767.0));
  }
}

// `keys`, each `tone_ms` long with `pause_ms` after it, after 100 ms of
// silence and with 200 ms at the end.
std::vector<int16_t> KeySequence(int rate, const std::string& keys,
                                 double tone_ms, double pause_ms,
                                 double amplitude = 3000) {
  TestSignal s(rate);
  s.Silence(s.Samples(100));
  for (char key : keys) {
    s.Key(key, s.Samples(tone_ms), amplitude).Silence(s.Samples(pause_ms));
  }
  s.Silence(s.Samples(200));
  return s.samples();
}

TEST(GoertzelDtmfDecoderTest, EveryKeyIsFoundOnceAtEveryRate) {
  for (int rate : {8000, 11025, 16000, 22050, 44100, 48000}) {
    for (const char* key = kAllKeys; *key; ++key) {
      SCOPED_TRACE(testing::Message() << rate << " Hz, key " << *key);
      EXPECT_EQ(std::string(1, *key),
                Decode(rate, KeySequence(rate, std::string(1, *key), 100, 0)));
    }
  }
}

struct LengthCase {
  const char* what;
  std::string keys;
  double tone_ms;
  double pause_ms;
  std::string expected;
};

TEST(GoertzelDtmfDecoderTest, ShortestToneAndPauseAndTheRejectLength) {
  const LengthCase cases[] = {
      {"40 ms tones with 40 ms pauses are all found", "1593*D", 40, 40,
       "1593*D"},
      {"a repeated key after a 40 ms pause is found again", "5555", 60, 40,
       "5555"},
      {"20 ms tones are never reported", "1593*D", 20, 40, ""},
      {"nor 10 ms tones", "1593*D", 10, 10, ""},
      {"a break of 10 ms inside a key does not repeat it", "77", 100, 10, "7"},
      {"another key straight after is heard too", "12#", 100, 0, "12#"},
  };
  for (int rate : kStationRates) {
    for (const LengthCase& c : cases) {
      SCOPED_TRACE(testing::Message() << rate << " Hz: " << c.what);
      EXPECT_EQ(c.expected,
                Decode(rate, KeySequence(rate, c.keys, c.tone_ms, c.pause_ms)));
    }
  }
}

struct TwistCase {
  const char* what;
  double column_above_row_db;
  float twist_db;
  bool found;
};

TEST(GoertzelDtmfDecoderTest, TwistIsTrueDecibelsOfPower) {
  const TwistCase cases[] = {
      {"column 8 dB above row, default limit", 8, kGoertzelDefaultTwistDb,
       true},
      {"row 8 dB above column, default limit", -8, kGoertzelDefaultTwistDb,
       true},
      {"column 12 dB above row, default limit", 12, kGoertzelDefaultTwistDb,
       false},
      {"row 12 dB above column, default limit", -12, kGoertzelDefaultTwistDb,
       false},
      {"6 dB against a 4 dB limit", 6, 4, false},
      {"3 dB against a 4 dB limit", -3, 4, true},
  };
  for (int rate : kStationRates) {
    for (const TwistCase& c : cases) {
      SCOPED_TRACE(testing::Message() << rate << " Hz: " << c.what);
      const double row = 3000 * std::pow(10, -c.column_above_row_db / 40);
      const double column = 3000 * std::pow(10, c.column_above_row_db / 40);
      TestSignal s(rate);
      s.Silence(s.Samples(50))
          .Tones({{852, row}, {1336, column}}, s.Samples(200))
          .Silence(s.Samples(50));
      Thresholds t;
      t.twist_db = c.twist_db;
      EXPECT_EQ(c.found ? "8" : "", Decode(rate, s.samples(), t));
    }
  }
}

struct OffsetCase {
  double offset_pct;
  float tolerance_pct;
  bool found;
};

TEST(GoertzelDtmfDecoderTest, FrequencyToleranceIsPercentOfEachTone) {
  const OffsetCase cases[] = {
      {1.5, 2, true},   {-1.5, 2, true}, {3.5, 2, false},
      {-3.5, 2, false}, {1.5, 1, false}, {0.5, 1, true},
  };
  for (int rate : kStationRates) {
    for (const OffsetCase& c : cases) {
      for (char key : std::string("1D")) {  // lowest and highest tones
        SCOPED_TRACE(testing::Message()
                     << rate << " Hz, key " << key << ", " << c.offset_pct
                     << " % off, tolerance " << c.tolerance_pct << " %");
        TestSignal s(rate);
        s.Silence(s.Samples(50))
            .Tones(KeyTones(key, 3000, c.offset_pct / 100), s.Samples(200))
            .Silence(s.Samples(50));
        Thresholds t;
        t.tolerance_pct = c.tolerance_pct;
        EXPECT_EQ(c.found ? std::string(1, key) : "",
                  Decode(rate, s.samples(), t));
      }
    }
  }
}

TEST(GoertzelDtmfDecoderTest,
     KeysAreFoundInNoiseSixDecibelsDownAndNoiseAloneGivesNone) {
  for (int rate : kStationRates) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    // Two tones of 3000: a power of 9e6.
    std::vector<int16_t> keys = KeySequence(rate, kAllKeys, 60, 60);
    AddNoise(keys, rate, 9e6, 6, 7);
    EXPECT_EQ(kAllKeys, Decode(rate, keys));

    std::vector<int16_t> noise(static_cast<size_t>(rate) * 20, 0);
    AddNoise(noise, rate, 9e6, 0, 8);
    EXPECT_EQ("", Decode(rate, noise));
  }
}

TEST(GoertzelDtmfDecoderTest,
     HowTheAudioIsCutDoesNotChangeTheKeysOrTheirTimes) {
  for (int rate : kStationRates) {
    std::vector<int16_t> samples = KeySequence(rate, "19#A", 45, 45);
    AddNoise(samples, rate, 9e6, 12, 3);
    const std::vector<DtmfKey> whole =
        DecodeKeys(rate, samples, samples.size());
    ASSERT_EQ(4u, whole.size());
    for (size_t piece : {1, 3, 7, 64, 441, 1102, 2205, 5000}) {
      SCOPED_TRACE(testing::Message() << rate << " Hz in pieces of " << piece);
      EXPECT_EQ(whole, DecodeKeys(rate, samples, piece));
    }
  }
}

TEST(GoertzelDtmfDecoderTest, AKeyIsTimedAtItsOnset) {
  for (int rate : {8000, 11025, 22050, 44100}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    TestSignal s(rate);
    s.Silence(s.Samples(300)).Key('6', s.Samples(150)).Silence(s.Samples(100));
    const std::vector<DtmfKey> keys =
        DecodeKeys(rate, s.samples(), static_cast<size_t>(rate / 10));
    ASSERT_EQ(1u, keys.size());
    const double seconds = static_cast<double>(keys[0].frame_start) / rate;
    EXPECT_GE(seconds, 0.295);
    EXPECT_LE(seconds, 0.310);
  }
}

struct ExtraToneCase {
  const char* what;
  std::vector<TestTone> extra;
  bool found;
};

TEST(GoertzelDtmfDecoderTest, HarmonicsAndThirdTonesBetraySpeechAndMusic) {
  const ExtraToneCase cases[] = {
      {"second harmonics 6 dB down", {{1394, 1500}, {2418, 1500}}, false},
      {"row's second harmonic 6 dB down", {{1394, 1500}}, false},
      {"column's second harmonic 6 dB down", {{2418, 1500}}, false},
      {"second harmonics 20 dB down", {{1394, 300}, {2418, 300}}, true},
      {"another row as strong", {{852, 3000}}, false},
      {"another column as strong", {{1477, 3000}}, false},
      {"another row 15 dB down", {{852, 530}}, true},
  };
  for (int rate : kStationRates) {
    for (const ExtraToneCase& c : cases) {
      SCOPED_TRACE(testing::Message() << rate << " Hz: " << c.what);
      std::vector<TestTone> tones = KeyTones('1', 3000);
      tones.insert(tones.end(), c.extra.begin(), c.extra.end());
      TestSignal s(rate);
      s.Silence(s.Samples(50))
          .Tones(tones, s.Samples(200))
          .Silence(s.Samples(50));
      EXPECT_EQ(c.found ? "1" : "", Decode(rate, s.samples()));
    }
  }
}

// Recorded speech and music on which the first decoder hears keys that
// nobody sent (dsp/testdata/README.md says where each comes from).
TEST(GoertzelDtmfDecoderTest, RecordedSpeechAndMusicGiveNoKey) {
  const char* root = std::getenv("BW_SOURCE_DIR");
  ASSERT_NE(nullptr, root) << "CTest sets BW_SOURCE_DIR";
  for (const char* name :
       {"talkoff-speech-allison-8000.wav", "talkoff-music-drascula-22050.wav",
        "talkoff-music-singularity-22050.wav", "talkoff-music-moh-8000.wav"}) {
    SCOPED_TRACE(name);
    Result<MonoSoundFile> file =
        MonoSoundFile::Open(std::string(root) + "/dsp/testdata/" + name);
    ASSERT_TRUE(file.IsOk()) << file.Error().Key();
    std::vector<int16_t> samples(static_cast<size_t>(file->rate()) * 10);
    Result<size_t> got = file->Read(samples);
    ASSERT_TRUE(got.IsOk());
    samples.resize(*got);
    ASSERT_GT(samples.size(), static_cast<size_t>(file->rate()) * 2);
    EXPECT_EQ("", Decode(file->rate(), samples));
  }
}

TEST(GoertzelDtmfDecoderTest, NewThresholdsKeepAHeldKeyHeld) {
  TestSignal s(11025);
  s.Key('0', s.Samples(600)).Silence(s.Samples(100));
  GoertzelDtmfDecoder decoder;
  decoder.Init(11025, 1102, 2, 10, 17);
  std::span<const int16_t> all(s.samples());
  std::string heard;
  for (const DtmfKey& k : decoder.Feed(all.first(3300))) heard += k.key;
  decoder.SetThresholds(1, 4, 20);
  for (const DtmfKey& k : decoder.Feed(all.subspan(3300))) heard += k.key;
  EXPECT_EQ("0", heard);
}

TEST(GoertzelDtmfDecoderTest, InitForgetsAKeyHalfHeard) {
  TestSignal s(8000);
  s.Key('4', s.Samples(30));
  GoertzelDtmfDecoder decoder;
  decoder.Init(8000, 800, 2, 10, 17);
  EXPECT_TRUE(decoder.Feed(s.samples()).empty());
  decoder.Init(8000, 800, 2, 10, 17);
  // 30 ms more of the same key: not 60 ms of it, so nothing.
  EXPECT_TRUE(decoder.Feed(s.samples()).empty());
}

TEST(GoertzelDtmfDecoderTest, FindsNothingBeforeInitOrBelow4000Hz) {
  TestSignal s(3000);
  s.Key('1', 3000);
  GoertzelDtmfDecoder never_initialised;
  EXPECT_TRUE(never_initialised.Feed(s.samples()).empty());
  for (int rate : {0, -8000, 3000}) {
    SCOPED_TRACE(rate);
    GoertzelDtmfDecoder decoder;
    decoder.Init(rate, 300, 2, 10, 17);
    EXPECT_TRUE(decoder.Feed(s.samples()).empty());
  }
}

}  // namespace

}  // namespace bw
