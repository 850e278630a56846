#include <gtest/gtest.h>

#include <cmath>

#include "audio/testing/SoundFiles.h"
#include "platform/wave/SoundFileDecoder.h"

namespace bw {

namespace {

// Decodes the whole file, one second per read, as the players do.
struct Decoded {
  // Stays false when either the file or its decoder could not be opened; the other fields then
  // keep their defaults.
  bool opened = false;
  int rate = 0;
  std::vector<int16_t> samples;
};

Decoded DecodeAll(const std::string& path, SoundKind kind) {
  Decoded d;
  auto file = ReadableFile::Open(path);
  if (!file.IsOk()) return d;
  // The descriptor moves into the decoder, so `file` holds none from here on.
  auto decoder = OpenSoundFileDecoder(std::move(*file), kind, path);
  if (!decoder.IsOk()) return d;
  d.opened = true;
  d.rate = (*decoder)->Rate();
  std::vector<int16_t> piece;
  // The first 0 ends the loop, for the end of the file and for damage alike. Read replaces
  // `piece`, so it is appended before the next call.
  while ((*decoder)->Read(static_cast<size_t>(d.rate), piece) > 0) {
    d.samples.insert(d.samples.end(), piece.begin(), piece.end());
  }
  return d;
}

struct KindCase {
  const char* path;
  SoundKind kind;
};

TEST(SoundFileDecoderTest, KindFollowsTheExtensionRule) {
  const KindCase cases[] = {
      {"/srv/annc/Net.wav", SoundKind::kWav},
      {"NET.WAV", SoundKind::kWav},  // case is ignored
      {".wav", SoundKind::kNone},    // only at the very first character
      {".wavx", SoundKind::kNone},
      {"a.wav", SoundKind::kWav},
      {"/x/.wav", SoundKind::kWav},       // after the first character: plays
      {"take.wav.mp3", SoundKind::kWav},  // ".wav" is looked for first
      {"id.Mp3", SoundKind::kMp3},
      {"id.mp3.bak", SoundKind::kMp3},  // "contains", not "ends with"
      {".mp3", SoundKind::kNone},
      {"bells.flac", SoundKind::kOther},
      {"bells.AIFF", SoundKind::kOther},
      {"bells.ogg", SoundKind::kOther},
      {".ogg", SoundKind::kNone},
      {"bells.ogg.txt", SoundKind::kNone},  // the other kinds must end the path
      {"notes.txt", SoundKind::kNone},
      {"", SoundKind::kNone},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.path);
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    EXPECT_EQ(SoundKindOfPath(c.path), c.kind);
  }
}

struct FormatCase {
  const char* what;
  int format;
  int channels;
  // What a frame of the written samples should decode to.
  int16_t (*expected)(const int16_t* frame);
};

int16_t Same(const int16_t* f) { return f[0]; }
// Only the high byte survives in 8 bits: 1234 >> 8 is 4, which gives 1024. The shift rounds down,
// not toward zero, so -1 gives -256.
int16_t EightBit(const int16_t* f) {
  return static_cast<int16_t>((f[0] >> 8) * 256);
}
// Divides in double and cuts toward zero, as the decoder does: the frame {0, 1} averages 0.5 and
// gives 0.
int16_t Average(const int16_t* f) {
  return static_cast<int16_t>(std::trunc((f[0] + f[1]) / 2.0));
}

TEST(SoundFileDecoderTest, WavEncodingsDecodeToTheSamplesWritten) {
  const FormatCase cases[] = {
      {"16-bit mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, Same},
      {"24-bit mono", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, Same},
      {"32-bit mono", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, Same},
      {"float mono", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, Same},
      {"8-bit mono", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, EightBit},
      {"16-bit stereo is averaged", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2,
       Average},
      {"FLAC mono", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, Same},
  };
  // Extremes, odd sums for the stereo average (toward zero both ways).
  std::vector<int16_t> base = {0,     1, -1, 32767, -32768, 1234,
                               -1233, 7, -8, 20000, -20001, 3};
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The suffix matters, since SoundKindOfPath picks the kind from it below.
    TempPath path(c.format == (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) ? "f.flac"
                                                                  : "f.wav");
    std::vector<int16_t> written;
    // 2000 samples make 2000 mono or 1000 stereo frames. The mono files thus need more than one
    // 1024-frame piece in the libsndfile decoder.
    for (int i = 0; i < 2000; ++i)
      written.push_back(base[static_cast<size_t>(i) % base.size()]);
    ASSERT_TRUE(WriteSoundFile(path, c.format, 16000, c.channels, written));
    const Decoded d = DecodeAll(path, SoundKindOfPath(path.str()));
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.rate, 16000);
    // ASSERT, because the loop below indexes `written` by the number of decoded samples.
    ASSERT_EQ(d.samples.size(),
              written.size() / static_cast<size_t>(c.channels));
    for (size_t i = 0; i < d.samples.size(); ++i) {
      ASSERT_EQ(d.samples[i],
                c.expected(&written[i * static_cast<size_t>(c.channels)]))
          << "frame " << i;
    }
  }
}

TEST(SoundFileDecoderTest, ManyChannelsMixDownWithoutABufferPerChannel) {
  TempPath path("many.wav");
  const int channels = 40;
  std::vector<int16_t> written(static_cast<size_t>(channels) * 3000, 0);
  for (size_t f = 0; f < 3000; ++f)
    written[f * channels + 5] = 4000;  // one channel speaks
  ASSERT_TRUE(WriteSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000,
                             channels, written));
  const Decoded d = DecodeAll(path, SoundKind::kWav);
  ASSERT_EQ(d.samples.size(), 3000u);
  // One channel at 4000 and 39 silent ones average to 4000 / 40 = 100.
  EXPECT_EQ(d.samples[0], 100);
  // The last of 3000 frames comes from the third piece (1024 + 1024 + 952), so this also covers
  // the joins between pieces.
  EXPECT_EQ(d.samples[2999], 100);
}

// Builds the 44-byte header of a mono 16-bit PCM WAV. It adds no samples, so data_size can claim
// more than the caller appends.
std::string WavHeader(uint32_t data_size, uint32_t rate = 11025) {
  std::string h = "RIFF";
  // WAV numbers are little-endian; shifting puts the low byte first whatever the byte order of the
  // host.
  auto u32 = [&h](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      h.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&h](uint16_t v) {
    h.push_back(static_cast<char>(v & 0xFF));
    h.push_back(static_cast<char>(v >> 8));
  };
  // The RIFF size counts what follows it: 36 more header bytes and the data.
  u32(36 + data_size);
  h += "WAVEfmt ";
  // The fmt chunk is 16 bytes long: format 1 (PCM), 1 channel, the rate, bytes per second, 2 bytes
  // per frame and 16 bits per sample.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  h += "data";
  u32(data_size);
  return h;
}

TEST(SoundFileDecoderTest, EmptyDataChunkGivesNothing) {
  TempPath path("empty.wav");
  WriteBytes(path, WavHeader(0));
  const Decoded d = DecodeAll(path, SoundKind::kWav);
  // Holds whether the decoder refuses the file or opens it and ends at once.
  EXPECT_TRUE(d.samples.empty());
}

TEST(SoundFileDecoderTest, CutOffWavGivesWhatIsThere) {
  TempPath path("cut.wav");
  std::string bytes = WavHeader(20000);  // claims 10000 samples
  // The explicit length 2 keeps the zero byte, at which a plain C string would end. Each pair is
  // the little-endian sample 0x0010 = 16.
  for (int i = 0; i < 300; ++i) bytes += std::string("\x10\x00", 2);
  bytes.push_back('\x01');  // half a sample at the end
  WriteBytes(path, bytes);
  const Decoded d = DecodeAll(path, SoundKind::kWav);
  // 601 bytes follow the header: 300 whole samples, and an odd byte that must not become one.
  ASSERT_EQ(d.samples.size(), 300u);
  EXPECT_EQ(d.samples[299], 16);
}

struct RefusedCase {
  const char* what;
  const char* name;
  std::string bytes;
};

// The suffix chooses the decoder and the bytes do not suit it, so the refusal has to come from
// opening the decoder, not from the path rule.
TEST(SoundFileDecoderTest, FilesThatAreNotOfTheirKindAreRefused) {
  const RefusedCase cases[] = {
      {"text named .wav", "notes.wav",
       "This is an announcement text, not audio.\n"},
      {"text named .mp3", "notes.mp3", std::string(4000, 'x')},
      {"empty file .wav", "zero.wav", ""},
      {"empty file .mp3", "zero.mp3", ""},
      {"RIFF without fmt", "nofmt.wav", "RIFF\x04\0\0\0WAVE"},
      {"zero rate", "rate0.wav", WavHeader(4, 0) + "abcd"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempPath path(c.name);
    WriteBytes(path, c.bytes);
    EXPECT_FALSE(DecodeAll(path, SoundKindOfPath(path.str())).opened);
  }
}

struct Mp3Case {
  const char* file;
  int rate;
  size_t at_least;  // the samples the encoder was given
};

TEST(SoundFileDecoderTest, Mp3FilesDecodeWhole) {
  // The encoder adds up to two frames of delay and padding; files with a
  // LAME header lose them again. Variable bitrate and 320 kbit/s included.
  const Mp3Case cases[] = {
      {"cbr64-44100-mono.mp3", 44100, 132300},
      {"vbr-44100-stereo.mp3", 44100, 132300},
      {"cbr320-44100-stereo.mp3", 44100, 44100},
      {"cbr32-22050-mono.mp3", 22050, 66150},
      {"cbr16-8000-mono.mp3", 8000, 24000},
  };
  for (const Mp3Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Decoded d = DecodeAll(TestDataPath(c.file), SoundKind::kMp3);
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.rate, c.rate);
    EXPECT_GE(d.samples.size(), c.at_least);
    // Allows 2 * 1152 + 576 = 2880 samples beyond the encoder's input, where 1152 is the length of
    // an MPEG-1 Layer III frame; for 132300 the ceiling is 135180.
    EXPECT_LE(d.samples.size(), c.at_least + 2 * 1152 + 576);
  }
}

TEST(SoundFileDecoderTest, VariableBitrateKeepsItsLastSecond) {
  // vbr-44100-stereo: 1 s of tone, 1.2 s of silence, 0.8 s of noise. The
  // noise needs the largest frames, so it is lost when the frame size of
  // the first frame is taken for all.
  const Decoded d =
      DecodeAll(TestDataPath("vbr-44100-stereo.mp3"), SoundKind::kMp3);
  // Guards the loop below, which indexes up to sample 132299.
  ASSERT_GE(d.samples.size(), 132300u);
  int peak = 0;
  // Starts at sample 110250 (2.5 s), 0.3 s into the noise that begins at 2.2 s, and runs to the 3
  // s mark.
  for (size_t i = 2 * 44100 + 22050; i < 132300; ++i)
    peak = std::max(peak, std::abs(d.samples[i]));
  EXPECT_GT(peak, 8000);
}

TEST(SoundFileDecoderTest, Id3TagIsSkippedAndTheAudioIsUnchanged) {
  const std::string tagged =
      ReadBytes(TestDataPath("id3-cbr32-22050-mono.mp3"));
  // Makes sure the test data really carries a tag; without one the comparison would prove nothing.
  ASSERT_EQ(tagged.substr(0, 3), "ID3");
  const Decoded with =
      DecodeAll(TestDataPath("id3-cbr32-22050-mono.mp3"), SoundKind::kMp3);
  const Decoded without =
      DecodeAll(TestDataPath("cbr32-22050-mono.mp3"), SoundKind::kMp3);
  // Without this, two files that both failed to open would compare equal as empty.
  ASSERT_TRUE(with.opened);
  // Equal in length and value, so tag bytes decoded as sound or a lost first frame would show
  // here.
  EXPECT_EQ(with.samples, without.samples);
}

TEST(SoundFileDecoderTest, CutOffMp3GivesItsWholeFrames) {
  const Decoded whole =
      DecodeAll(TestDataPath("cbr64-44100-mono.mp3"), SoundKind::kMp3);
  const Decoded cut =
      DecodeAll(TestDataPath("truncated-cbr64.mp3"), SoundKind::kMp3);
  ASSERT_TRUE(cut.opened);
  // 6001 of 24449 bytes: about a quarter of the audio, none of it made up.
  EXPECT_GT(cut.samples.size(), 25000u);
  // The share 6001 / 24449 of 132300 samples is about 32500, between the two limits.
  EXPECT_LT(cut.samples.size(), 36000u);
  // The first 20000 samples lie well before the cut, so only audio that both files hold complete
  // is compared.
  EXPECT_TRUE(std::equal(cut.samples.begin(), cut.samples.begin() + 20000,
                         whole.samples.begin()));
}

TEST(SoundFileDecoderTest, WavContentInAFileNamedMp3IsNotPlayedAsNoise) {
  TempPath path("pcm.mp3");
  ASSERT_TRUE(WriteMonoWav(path, 11025, NonZeroRamp(11025)));
  const Decoded d = DecodeAll(path, SoundKind::kMp3);
  // Either outcome passes: the file is refused, or fewer than 2304 samples, two MPEG-1 frames,
  // come out of it.
  EXPECT_TRUE(!d.opened || d.samples.size() < 1152 * 2);
}

}  // namespace

}  // namespace bw
