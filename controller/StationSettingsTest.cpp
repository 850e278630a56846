#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "controller/StationSettings.h"
#include "platform/SettingsSecret.h"
#include "platform/SettingsStore.h"
#include "platform/testing/SettingsScratch.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPath = StationSettings::kPath;

// A literal's bytes, NULs included.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  // N counts the terminating NUL of the literal, so N - 1 leaves it out. The length is passed
  // because building a string from the bare pointer would stop at the first NUL byte inside the
  // text.
  return std::string(literal, N - 1);
}

// A value as the settings file shows it: numbers bare, texts quoted.
std::string Token(const StoredValue& value) {
  return value.kind == ValueKind::kDword ? value.data
                                         : "\"" + value.data + "\"";
}

class StationSettingsTest : public ::testing::Test {
 protected:
  StationSettingsTest() {
    // The home folder is made before SetDefaults runs, because that call decides the folders and
    // the tests expect the home to become SoundFilesFolder.
    fs::create_directories(scratch_.Home());
    settings_.SetDefaults();
  }

  // The key's values as the file holds them, in stored order.
  std::vector<std::pair<std::string, std::string>> StoredTokens(
      std::string_view subkey = "") {
    SettingsStore store(scratch_.KeyFolder());
    EXPECT_TRUE(store.Load().IsOk());
    EXPECT_FALSE(store.Damaged());
    std::vector<std::pair<std::string, std::string>> tokens;
    for (const auto& [name, value] : store.Values(subkey))
      tokens.emplace_back(name, Token(value));
    return tokens;
  }

  // A record loaded from the key, with the warnings of the load.
  StationSettings Loaded(std::vector<Status>* warnings = nullptr) {
    // SetDefaults comes before the load because LoadSettings leaves a missing value as it finds
    // it. A failed load is reported but does not end the test; the record returned then still
    // holds the defaults.
    StationSettings loaded(scratch_.MakeFolders());
    loaded.SetDefaults();
    EXPECT_TRUE(loaded.LoadSettings(kPath, warnings));
    return loaded;
  }

  void WriteFile(const std::string& text) {
    SettingsScratch::Write(scratch_.SettingsFile(), text);
  }

  // Keeps the order of the warnings, so comparing the result checks their sequence and their
  // number as well as their keys.
  static std::vector<std::string> Keys(const std::vector<Status>& warnings) {
    std::vector<std::string> keys;
    for (const Status& w : warnings) keys.push_back(w.Key());
    return keys;
  }

  // Must stay declared before settings_: members are built in the order of declaration, and
  // settings_ takes its folders from scratch_.
  SettingsScratch scratch_;
  StationSettings settings_{scratch_.MakeFolders()};
};

// The stored names, their order, types, defaults and encodings, all at once.
TEST_F(StationSettingsTest,
       DefaultsAreWrittenInTableOrderWithTheirStoredForms) {
  ASSERT_TRUE(settings_.SaveSettings(kPath));
  const std::string data = "\"" + scratch_.Data() + "/Quillmoor/Tarnhollow\"";
  const std::string documents = "\"" + scratch_.Home() + "\"";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ConfigVer", "0"},
      {"Callsign", R"("")"},
      {"IDInterval", "10"},
      {"RXControl", "0"},
      {"RXPL", "0"},
      {"TXControl", "1"},
      {"TXPL", "0"},
      {"VoxLevel", "200"},
      {"VoxDelay", "100"},
      {"RepeaterMode", "0"},
      {"TXControlPin", "3"},
      {"RXControlPin", "0"},
      {"TXHeartbeatPin", "0"},
      {"VoiceID", "0"},
      {"VoiceIDFile", R"("")"},
      {"Simplex", "1"},
      {"MaxTransmissionTime", "60"},
      {"TailTimer", "5"},
      {"CourtesyTone", "1"},
      {"CourtesyDuration", "100"},
      {"CourtesyPitch", "500"},
      {"CourtesyDelay", "800"},
      {"ThumpIgnoreInterval", "800"},
      {"AnncEnabled", "1"},
      {"IgnoreTime", "15"},
      {"InactivityTime", "60"},
      {"MuteInput", "0"},
      {"RequireInactivity", "1"},
      {"IDAfterAnnounce", "1"},
      {"AnnounceVoiceID", "0"},
      {"CancelAnnc", "1"},
      {"CancelTime", "15"},
      {"24HourTime", "0"},
      {"AutoPause", "1"},
      {"AnnouncementBreakTimeMin", "90"},
      {"AnnouncementBreakTimeMax", "170"},
      {"AnnouncementPauseDuration", "5"},
      {"StandbySignal", "1"},
      {"Envelope", "3000"},
      {"Pitch", "1000"},
      {"Speed", "20"},
      {"RecAudioDevice", "0"},
      {"RecAudioDeviceName", R"("")"},
      {"RecAudioPort", "0"},
      {"RXAudioDevice", "0"},
      {"RXAudioDeviceName", R"("")"},
      {"RXAudioPort", "0"},
      {"TXAudioDevice", "0"},
      {"TXAudioDeviceName", R"("")"},
      {"TXAudioPort", "0"},
      {"LevelMaster", "-50"},
      {"LevelRec", "-80"},
      {"LevelRX", "-80"},
      {"Level1", "-67"},
      {"Level2", "-50"},
      {"Level3", "-62"},
      {"AGC", "0"},
      {"RXAGC", "0"},
      {"AnncAGC", "0"},
      {"SetLineLevels", "1"},
      {"RestoreLineLevels", "1"},
      {"MuteUnusedLines", "0"},
      {"SampleRate", "11025"},
      {"MixerBuffers", "3"},
      {"ProcessRXAudio", "0"},
      {"ModemPort", "0"},
      {"ModemRings", "1"},
      {"WebServerPort", "0"},
      {"WebUsername", R"("")"},
      {"WebPassword", R"("")"},
      {"APDevice", R"("")"},
      {"APDeviceID", "-1"},
      {"APUseDialingRules", "1"},
      {"APLongDistanceOK", "0"},
      {"APFwdEnabled", "0"},
      {"APRevEnabled", "0"},
      {"APTimeout", "90"},
      {"APOpenSound", R"("")"},
      {"APRingSound", R"("")"},
      {"APConnectingSound", R"("")"},
      {"SimPatchPollInterval", "1000"},
      {"SimPatchPollDuration", "50"},
      {"APInLevel", "-80"},
      {"APOutLevel", "-80"},
      {"APInAGC", "1"},
      {"APOutAGC", "1"},
      {"APLogText", "1"},
      {"APLogWav", "0"},
      {"APLogFolder", data},
      {"APReadback", "1"},
      {"DTMFGap", "4000"},
      {"DTMFTolerance", "200"},
      {"DTMFTwist", "1000"},
      {"DTMFSN", "1700"},
      {"DTMFEnable", "1"},
      {"DTMFRecordTime", "0"},
      {"DTMFDecoder", "1"},
      {"SoundFilesFolder", documents},
  };
  EXPECT_EQ(expected, StoredTokens());
  ASSERT_EQ(expected.size(), StationSettings::Fields().size());
}

TEST_F(StationSettingsTest, DefaultMapsAndFolders) {
  EXPECT_EQ(scratch_.Data() + "/Quillmoor/Tarnhollow", settings_.DataFolder);
  EXPECT_TRUE(fs::is_directory(settings_.DataFolder));
  EXPECT_EQ(settings_.DataFolder, settings_.APLogFolder);
  EXPECT_EQ(scratch_.Home(), settings_.SoundFilesFolder);

  const std::map<std::string, std::string> dtmf = {
      {"PatchClose", "#"},     {"PatchOpen", "*"},      {"PatchRevAnswer", "*"},
      {"PatchFwdDisable", ""}, {"PatchFwdEnable", ""},  {"PatchRevDisable", ""},
      {"PatchRevEnable", ""},  {"AnncEnable", ""},      {"AnncDisable", ""},
      {"RepeaterEnable", ""},  {"RepeaterDisable", ""}, {"RXControlCD", ""},
      {"RXControlDSR", ""},    {"RXControlCTS", ""}};
  EXPECT_EQ(dtmf, settings_.DTMF);

  const std::string sounds = scratch_.Program() + "/Sounds/";
  const std::map<std::string, std::string> signals = {
      {"Courtesy Tone", ""},
      {"Command Received Up", sounds + "confirmup.wav"},
      {"Command Received Down", sounds + "confirmdown.wav"},
      {"Autopatch Connecting", sounds + "stuttertone.wav"},
      {"Autopatch Ring", sounds + "ringin.wav"},
      {"Autopatch Opened", sounds + "dialtone.wav"}};
  EXPECT_EQ(signals, settings_.Signals);
  EXPECT_TRUE(settings_.Ports.empty());
}

// The added code RecordStart must be gone afterwards, which shows that the map is replaced and not
// merged with the defaults. The flag survives because resetting the values does not write them to
// the store.
TEST_F(StationSettingsTest, SetDefaultsUndoesChangesButKeepsTheChangedFlag) {
  settings_.IDInterval = 99;
  settings_.DTMF["RecordStart"] = "123";
  settings_.DTMFSN = 3.5f;
  settings_.SettingsChanged = true;
  settings_.SetDefaults();
  EXPECT_EQ(10, settings_.IDInterval);
  EXPECT_EQ(0u, settings_.DTMF.count("RecordStart"));
  EXPECT_EQ(17.0f, settings_.DTMFSN);
  EXPECT_TRUE(settings_.SettingsChanged);
}

// Having nothing stored is the normal state of a first run, so false comes back without a warning,
// and the caller cannot mistake it for a damaged file.
TEST_F(StationSettingsTest, NoStoredKeyLeavesTheRecordUnchanged) {
  settings_.Callsign = "N0CALL";
  std::vector<Status> warnings;
  EXPECT_FALSE(settings_.LoadSettings(kPath, &warnings));
  EXPECT_EQ("N0CALL", settings_.Callsign);
  EXPECT_TRUE(warnings.empty());
  // A path that climbs out of the config folder is treated like a key that does not exist: false,
  // and again no warning.
  EXPECT_FALSE(settings_.LoadSettings("..\\elsewhere", &warnings));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(StationSettingsTest, UnreadableFileIsAWarningAndChangesNothing) {
  fs::create_directories(scratch_.SettingsFile());
  settings_.Callsign = "N0CALL";
  std::vector<Status> warnings;
  EXPECT_FALSE(settings_.LoadSettings(kPath, &warnings));
  EXPECT_EQ("N0CALL", settings_.Callsign);
  EXPECT_EQ((std::vector<std::string>{"kSettingsCannotRead"}), Keys(warnings));
  EXPECT_FALSE(settings_.SaveSettings(kPath))
      << "a file that cannot be read is not replaced";
}

TEST_F(StationSettingsTest, PartialStoreKeepsTheOtherDefaults) {
  WriteFile(
      "Callsign = \"W1AW\"\nTailTimer = 9\n[DTMF]\nAnncEnable = \"*7\"\n");
  std::vector<Status> warnings;
  const StationSettings loaded = Loaded(&warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ("W1AW", loaded.Callsign);
  EXPECT_EQ(9, loaded.TailTimer);
  EXPECT_EQ(10, loaded.IDInterval);
  EXPECT_EQ(2.0f, loaded.DTMFTolerance);
  EXPECT_EQ("*7", loaded.LookupDtmfCode("AnncEnable"));
  EXPECT_EQ("#", loaded.LookupDtmfCode("PatchClose"));
  EXPECT_EQ(settings_.Signals, loaded.Signals);
  EXPECT_FALSE(fs::exists(scratch_.SettingsFile() + ".damaged"));
}

// Each name must reach a field of its own: every value stored distinct,
// loaded, saved again, must come back as it was.
TEST_F(StationSettingsTest, EveryStoredNameHasAFieldOfItsOwn) {
  std::string text;
  std::vector<std::pair<std::string, std::string>> expected;
  int n = 1;
  for (const StationSettings::Field& field : StationSettings::Fields()) {
    const bool is_text =
        std::holds_alternative<std::string StationSettings::*>(field.member);
    std::string token =
        is_text ? "\"text " + std::to_string(n) + "\"" : std::to_string(n);
    if (field.name == "SampleRate")
      token = "22050";  // the only other usable rates
    // Usable and still distinct from every other field's number.
    if (field.name == "Speed") token = "0";
    if (field.name == "Pitch") token = "2999";
    if (field.name == "DTMFDecoder") token = "1";  // 0 and 1 only
    text += std::string(field.name) + " = " + token + "\n";
    expected.emplace_back(field.name,
                          field.name == "WebPassword" ? "sealed" : token);
    ++n;
  }
  WriteFile(text);
  std::vector<Status> warnings;
  StationSettings loaded = Loaded(&warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(0u, loaded.WebPassword.find("text "));
  ASSERT_TRUE(loaded.SaveSettings(kPath));
  auto stored = StoredTokens();
  for (auto& [name, token] : stored) {
    if (name == "WebPassword") token = "sealed";
  }
  EXPECT_EQ(expected, stored);
}

TEST_F(StationSettingsTest,
       HundredthsAreStoredTruncatedAndReadBackTimesOneHundredth) {
  struct Case {
    const char* what;
    float value;
    int32_t stored;
  };
  const Case cases[] = {
      {"default S/N", 17.0f, 1700},
      {"a quarter", 17.5f, 1750},
      {"truncated, not rounded", 2.349f, 234},
      {"just below a whole hundredth", 2.3499f, 234},
      {"float step below 0.53 stays 53", 0.53f, 53},
      {"negative truncates toward zero", -2.349f, -234},
      {"zero", 0.0f, 0},
      {"too large clamps", 1e30f, std::numeric_limits<int32_t>::max()},
      {"too small clamps", -1e30f, std::numeric_limits<int32_t>::min()},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.stored, StationSettings::EncodeHundredths(c.value));
  }
  EXPECT_EQ(17.5f, StationSettings::DecodeHundredths(1750));
  EXPECT_EQ(17.0f, StationSettings::DecodeHundredths(1700));
  EXPECT_EQ(-0.5f, StationSettings::DecodeHundredths(-50));
}

// Loading and saving untouched settings must never change what is stored.
TEST_F(StationSettingsTest, StoredHundredthsSurviveLoadAndSave) {
  for (int32_t stored = -300000; stored <= 300000; ++stored) {
    const int32_t again = StationSettings::EncodeHundredths(
        StationSettings::DecodeHundredths(stored));
    if (again != stored) FAIL() << stored << " became " << again;
  }
  WriteFile("DTMFTolerance = 29\nDTMFTwist = 53\nDTMFSN = 1750\n");
  StationSettings loaded = Loaded();
  EXPECT_EQ(17.5f, loaded.DTMFSN);
  ASSERT_TRUE(loaded.SaveSettings(kPath));
  const auto stored = StoredTokens();
  const std::map<std::string, std::string> by_name(stored.begin(),
                                                   stored.end());
  EXPECT_EQ("29", by_name.at("DTMFTolerance"));
  EXPECT_EQ("53", by_name.at("DTMFTwist"));
  EXPECT_EQ("1750", by_name.at("DTMFSN"));
}

struct DecoderChoiceCase {
  const char* what;
  const char* stored;
  int32_t decoder;
  float twist_db;
};

// The two decoders read DTMFTwist differently (amplitudes, power); what an
// owner chose keeps its meaning for the decoder it was chosen for.
TEST_F(StationSettingsTest,
       DtmfTwistNotChosenForTheDecoderIsThatDecodersDefault) {
  const DecoderChoiceCase cases[] = {
      {"nothing stored", "SampleRate = 8000\n", 1, 10},
      {"first decoder chosen", "DTMFDecoder = 0\n", 0, 4},
      {"second decoder chosen", "DTMFDecoder = 1\n", 1, 10},
      {"a twist chosen with the second", "DTMFDecoder = 1\nDTMFTwist = 600\n",
       1, 6},
      {"an older store, twist at the old default", "DTMFTwist = 400\n", 1, 10},
      {"an older store, twist tuned", "DTMFTwist = 300\n", 0, 3},
      {"an older store, S/N tuned", "DTMFTwist = 400\nDTMFSN = 1200\n", 0, 4},
      {"no such decoder", "DTMFDecoder = 7\n", 1, 10},
  };
  for (const DecoderChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.stored);
    const StationSettings loaded = Loaded();
    EXPECT_EQ(c.decoder, loaded.DTMFDecoder);
    EXPECT_EQ(c.twist_db, loaded.DTMFTwist);
  }
}

TEST_F(StationSettingsTest, WholeNumbersReadWhateverTheirStoredForm) {
  WriteFile(
      "IDInterval = \"42\"\n"  // quoted by hand: still a number
      "LevelMaster = 4294967246\n"
      "APDeviceID = 0xFFFFFFFF\n"
      "TailTimer = -7\n"
      "Callsign = 1234\n");  // a bare number where a text is expected
  std::vector<Status> warnings;
  const StationSettings loaded = Loaded(&warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(42, loaded.IDInterval);
  EXPECT_EQ(-50, loaded.LevelMaster);
  EXPECT_EQ(-1, loaded.APDeviceID);
  EXPECT_EQ(-7, loaded.TailTimer);
  EXPECT_EQ("1234", loaded.Callsign);
}

TEST_F(StationSettingsTest, TextsUpTo1023BytesAreRead) {
  const std::string longest(1023, 'a');
  WriteFile("APLogFolder = \"" + longest + "\"\nVoiceIDFile = \"" +
            std::string(1024, 'b') + "\"\n");
  std::vector<Status> warnings;
  StationSettings loaded(scratch_.MakeFolders());
  loaded.SetDefaults();
  loaded.VoiceIDFile = "/kept.wav";
  ASSERT_TRUE(loaded.LoadSettings(kPath, &warnings));
  EXPECT_EQ(longest, loaded.APLogFolder);
  EXPECT_EQ("/kept.wav", loaded.VoiceIDFile)
      << "a longer text keeps the old content";
  EXPECT_EQ((std::vector<std::string>{"kSettingsDamaged"}), Keys(warnings));
}

TEST_F(StationSettingsTest,
       MapsReadInStoredOrderUntilAValueTooLongForItsBuffer) {
  struct Case {
    const char* what;
    std::string subkey;
    std::string name;
    size_t data_bytes;  // of the first value
    bool read_on;       // whether the enumeration goes past it
  };
  const Case cases[] = {
      {"signal file of 259", "Signals", "Autopatch Ring", 259, true},
      {"signal file of 260", "Signals", "Autopatch Ring", 260, false},
      {"DTMF code of 127", "DTMF", "AnncEnable", 127, true},
      {"DTMF code of 128", "DTMF", "AnncEnable", 128, false},
      {"port device of 260", "Ports", "COM2", 260, false},
      {"name of 127", "Signals", std::string(127, 'n'), 1, true},
      {"name of 128", "Signals", std::string(128, 'n'), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("[" + c.subkey + "]\n\"" + c.name + "\" = \"" +
              std::string(c.data_bytes, 'x') +
              "\"\nAutopatch Opened = \"/later.wav\"\nPatchOpen = \"*9\"\nCOM1 "
              "= \"/dev/later\"\n");
    std::vector<Status> warnings;
    const StationSettings loaded = Loaded(&warnings);
    const auto& map = c.subkey == "DTMF"    ? loaded.DTMF
                      : c.subkey == "Ports" ? loaded.Ports
                                            : loaded.Signals;
    if (c.read_on) {
      EXPECT_EQ(std::string(c.data_bytes, 'x'), map.at(c.name));
      EXPECT_TRUE(warnings.empty());
    } else {
      EXPECT_NE(std::string(c.data_bytes, 'x'),
                map.count(c.name) ? map.at(c.name) : "");
      EXPECT_EQ((std::vector<std::string>{"kSettingsDamaged"}), Keys(warnings));
    }
    const std::string later = c.subkey == "DTMF"    ? "*9"
                              : c.subkey == "Ports" ? "/dev/later"
                                                    : "/later.wav";
    const std::string first_later = c.subkey == "DTMF"    ? "PatchOpen"
                                    : c.subkey == "Ports" ? "COM1"
                                                          : "Autopatch Opened";
    EXPECT_EQ(c.read_on,
              map.count(first_later) && map.at(first_later) == later);
  }
}

TEST_F(StationSettingsTest, MapEntriesBeyondTheDefaultsAreAdded) {
  WriteFile(
      "[DTMF]\nRecordStart = \"*1\"\n[Signals]\nMy Signal = \"/s.wav\"\n"
      "[Ports]\nCOM3 = \"/dev/ttyUSB0\"\n");
  const StationSettings loaded = Loaded();
  EXPECT_EQ("*1", loaded.LookupDtmfCode("RecordStart"));
  EXPECT_EQ("/s.wav", loaded.LookupSignal("My Signal"));
  EXPECT_EQ("", loaded.LookupSignal("No Such Signal"));
  EXPECT_EQ("", loaded.LookupDtmfCode("RecordStop"));
  EXPECT_EQ("/dev/ttyUSB0", loaded.LookupPortDevice(3));
}

TEST_F(StationSettingsTest, PortDevicesComeFromPortsOrTheSerialDefault) {
  settings_.Ports["COM1"] = "/dev/ttyUSB0";
  struct Case {
    int port;
    const char* device;
  };
  const Case cases[] = {{1, "/dev/ttyUSB0"},
                        {2, "/dev/ttyS1"},
                        {8, "/dev/ttyS7"},
                        {0, ""},
                        {-3, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    EXPECT_EQ(c.device, settings_.LookupPortDevice(c.port));
  }
}

TEST_F(StationSettingsTest,
       ClearedCodeIsWrittenEmptyAndOtherValuesStayInPlace) {
  WriteFile(
      "Legacy = 7\n[Signals]\nRetired Signal = \"/old.wav\"\n[Other]\nX = 1\n");
  StationSettings loaded = Loaded();
  loaded.DTMF["PatchClose"] = "";
  loaded.Signals.erase("Retired Signal");
  loaded.Ports["COM2"] = "/dev/ttyACM0";
  ASSERT_TRUE(loaded.SaveSettings(kPath));

  const auto dtmf = StoredTokens("DTMF");
  const std::map<std::string, std::string> codes(dtmf.begin(), dtmf.end());
  EXPECT_EQ("\"\"", codes.at("PatchClose"));
  const auto signals = StoredTokens("Signals");
  EXPECT_EQ("Retired Signal", signals.front().first);
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"X", "1"}}),
            StoredTokens("Other"));
  EXPECT_EQ("Legacy", StoredTokens().front().first);
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{
                {"COM2", "\"/dev/ttyACM0\""}}),
            StoredTokens("Ports"));
  EXPECT_EQ(0600u, SettingsScratch::Mode(scratch_.SettingsFile()));
}

TEST_F(StationSettingsTest,
       UnusableValuesFallBackToTheirDefaultsWithAWarningEach) {
  struct Case {
    const char* text;
    bool usable;
  };
  const Case cases[] = {
      {"SampleRate = 0", false},
      {"SampleRate = 44100", false},
      {"SampleRate = 8000", true},
      {"SampleRate = 22050", true},
      {"MixerBuffers = 0", false},
      {"MixerBuffers = -1", false},
      {"MixerBuffers = 101", false},
      {"MixerBuffers = 1", true},
      {"MixerBuffers = 100", true},
      {"Speed = -1", false},
      {"Speed = 0", true},
      {"CourtesyPitch = 0", false},
      {"CourtesyPitch = -500", true},
      {"CourtesyDuration = -1", false},
      {"CourtesyDuration = 60001", false},
      {"CourtesyDuration = 0", true},
      {"CourtesyDuration = 60000", true},
      {"Speed = 4", false},
      {"Speed = 5", true},
      {"Speed = 60", true},
      {"Speed = 99999", false},
      {"Pitch = 99", false},
      {"Pitch = 3000", true},
      {"Pitch = 3001", false},
      {"Pitch = -1000", false},
      {"Pitch = 30000", false},  // above half of the default 11025 Hz
      {"CourtesyPitch = 5512", true},
      {"CourtesyPitch = 5513", false},
      {"Callsign = \"W1AW/P\"", true},
      {"Callsign = \"N0\xc3\x84L\"", false},            // CW cannot send it
      {"Callsign = \"KKKKKKKKKKKKKKKKKKKKK\"", false},  // 21 characters
      {"DTMFTolerance = 10001", false},
      {"DTMFTolerance = 10000", true},
      {"DTMFTolerance = -200", true},
  };
  const StationSettings defaults = settings_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(std::string(c.text) + "\n");
    std::vector<Status> warnings;
    const StationSettings loaded = Loaded(&warnings);
    const std::string name =
        std::string(c.text).substr(0, std::string(c.text).find(' '));
    const StationSettings::Field* field = nullptr;
    for (const auto& f : StationSettings::Fields()) {
      if (f.name == name) field = &f;
    }
    ASSERT_NE(nullptr, field);
    if (c.usable) {
      EXPECT_TRUE(warnings.empty());
      EXPECT_NE(defaults.DisplayText(*field), loaded.DisplayText(*field));
    } else {
      ASSERT_EQ(1u, warnings.size());
      EXPECT_EQ("kSettingsUnusable", warnings[0].Key());
      EXPECT_EQ(name, warnings[0].Insert(1));
      EXPECT_EQ(defaults.DisplayText(*field), loaded.DisplayText(*field));
    }
  }
}

// A hand-edited or damaged file: whatever can be read is used, the rest
// keeps its default, one warning names the file, and the file as it was
// is kept before it is first overwritten.
TEST_F(StationSettingsTest, DamagedFileIsReadAroundItsDamageAndKeptAsACopy) {
  const std::string damaged = Bytes(
      "Callsign = \"W1AW\"\n"
      "this line is garbage\n"
      "IDInterval = ten\n"            // not a number
      "TailTimer = \"five\"\n"        // nor this
      "Pitch = protected \"AAAA\"\n"  // sealed where no secret belongs
      "\x00\x01\xfe\xff binary junk\n"
      "VoxDelay = 250\n"
      "[Signals\n"
      "Autopatch Ring = \"/skipped.wav\"\n"
      "[DTMF]\n"
      "PatchOpen = \"*5\"\n"
      "AnncEnable = \"12");  // cut short
  WriteFile(damaged);
  std::vector<Status> warnings;
  StationSettings loaded = Loaded(&warnings);
  EXPECT_EQ("W1AW", loaded.Callsign);
  EXPECT_EQ(250, loaded.VoxDelay);
  EXPECT_EQ(10, loaded.IDInterval);
  EXPECT_EQ(5, loaded.TailTimer);
  EXPECT_EQ(1000, loaded.Pitch);
  EXPECT_EQ("*5", loaded.LookupDtmfCode("PatchOpen"));
  EXPECT_EQ("", loaded.LookupDtmfCode("AnncEnable"));
  EXPECT_EQ(settings_.LookupSignal("Autopatch Ring"),
            loaded.LookupSignal("Autopatch Ring"));

  ASSERT_EQ(1u, warnings.size());
  EXPECT_EQ("kSettingsDamaged", warnings[0].Key());
  EXPECT_EQ(scratch_.SettingsFile(), warnings[0].Insert(1));
  const std::string backup = scratch_.SettingsFile() + ".damaged";
  EXPECT_EQ(backup, warnings[0].Insert(2));
  EXPECT_EQ(damaged, SettingsScratch::Read(backup));

  ASSERT_TRUE(loaded.SaveSettings(kPath));
  EXPECT_EQ(damaged, SettingsScratch::Read(backup));
  std::vector<Status> again;
  EXPECT_EQ("W1AW", Loaded(&again).Callsign);
  EXPECT_TRUE(again.empty()) << "the saved file is whole again";
}

TEST_F(StationSettingsTest, FileDamagedAfterLoadingIsKeptBeforeSaving) {
  ASSERT_TRUE(settings_.SaveSettings(kPath));
  // This record never loads the file, so the save itself has to notice the damage and make the
  // copy. The space after \x01 is needed: a hex escape takes every hex digit that follows, and the
  // "e" of "edited" is one.
  WriteFile("Callsign = \"W1AW\"\n\x01 edited while running\n");
  ASSERT_TRUE(settings_.SaveSettings(kPath));
  EXPECT_EQ("Callsign = \"W1AW\"\n\x01 edited while running\n",
            SettingsScratch::Read(scratch_.SettingsFile() + ".damaged"));
}

// Whatever a save writes, the next load reads back.
TEST_F(StationSettingsTest, ATextTooLongToReadBackIsNotWrittenTheRestIs) {
  settings_.VoiceIDFile = "/id.wav";
  ASSERT_TRUE(settings_.SaveSettings(kPath));
  settings_.VoiceIDFile = std::string(1024, 'v');
  settings_.Signals["Courtesy Tone"] = std::string(260, 's');
  settings_.TailTimer = 1234;
  Status error;
  EXPECT_FALSE(settings_.SaveSettings(kPath, &error));
  EXPECT_EQ("kSettingsTextTooLong", error.Key());
  EXPECT_EQ("VoiceIDFile", error.Insert(1));
  std::vector<Status> warnings;
  const StationSettings loaded = Loaded(&warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ("/id.wav", loaded.VoiceIDFile);
  EXPECT_EQ(1234, loaded.TailTimer);
  EXPECT_EQ(settings_.Signals.at("Autopatch Ring"),
            loaded.Signals.at("Autopatch Ring"));
  EXPECT_NE(settings_.Signals.at("Courtesy Tone"),
            loaded.Signals.at("Courtesy Tone"));
}

TEST_F(StationSettingsTest, ADiagnosticsReadOnlyLoadWritesNothing) {
  fs::remove_all(scratch_.Data());
  WriteFile("Callsign = \"W1AW\"\n\x01 junk\n");
  const std::string temporary = scratch_.SettingsFile() + ".tmp-Ab12Cd";
  SettingsScratch::Write(temporary, "left by a killed save");
  StationSettings loaded(scratch_.MakeFolders());
  loaded.SetDefaults(StationSettings::Access::kReadOnly);
  std::vector<Status> warnings;
  ASSERT_TRUE(loaded.LoadSettings(kPath, &warnings,
                                  StationSettings::Access::kReadOnly));
  EXPECT_EQ("W1AW", loaded.Callsign);
  EXPECT_EQ((std::vector<std::string>{"kSettingsDamagedReadOnly"}),
            Keys(warnings));
  EXPECT_FALSE(fs::exists(scratch_.SettingsFile() + ".damaged"));
  EXPECT_TRUE(fs::exists(temporary));
  EXPECT_FALSE(fs::exists(loaded.DataFolder));
  EXPECT_EQ(scratch_.Data() + "/Quillmoor/Tarnhollow", loaded.DataFolder);

  // The station's own load keeps the copy and clears what the save left.
  warnings.clear();
  Loaded(&warnings);
  EXPECT_EQ((std::vector<std::string>{"kSettingsDamaged"}), Keys(warnings));
  EXPECT_TRUE(fs::exists(scratch_.SettingsFile() + ".damaged"));
  EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(StationSettingsTest, SaveFailsWithoutWritingWhenTheKeyCannotBeCreated) {
  // A plain file where the maker's folder has to be makes creating the key's folder fail.
  SettingsScratch::Write(scratch_.Config() + "/Quillmoor", "in the way");
  Status error;
  EXPECT_FALSE(settings_.SaveSettings(kPath, &error));
  EXPECT_EQ("kCannotCreateFolder", error.Key());

  // A record whose folders are built from empty arguments must also fail with an error; which
  // error is left open.
  StationSettings nowhere(Folders({}, ""));
  EXPECT_FALSE(nowhere.SaveSettings(kPath, &error));
  EXPECT_FALSE(error.IsOk());
}

TEST_F(StationSettingsTest,
       DeleteRemovesTheKeyAndItsPasswordKeyButNotTheMaker) {
  settings_.WebPassword = "pw";
  ASSERT_TRUE(settings_.SaveSettings(kPath));
  ASSERT_TRUE(fs::exists(scratch_.KeyFolder() + "/webpassword.key"));
  EXPECT_TRUE(settings_.DeleteSettings(kPath));
  EXPECT_FALSE(fs::exists(scratch_.KeyFolder()));
  EXPECT_TRUE(fs::is_directory(scratch_.Config() + "/Quillmoor"));
  EXPECT_FALSE(settings_.LoadSettings(kPath));
}

class StationSettingsPasswordTest : public StationSettingsTest {
 protected:
  std::string KeyFile() const {
    return scratch_.KeyFolder() + "/webpassword.key";
  }
  std::string FileText() const {
    return SettingsScratch::Read(scratch_.SettingsFile());
  }
  static void ExpectNoWarningShows(const std::vector<Status>& warnings,
                                   const std::string& secret) {
    for (const Status& w : warnings) {
      EXPECT_EQ(std::string::npos,
                FormatMessage(w.Key(), w.Insert(1), w.Insert(2)).find(secret));
    }
  }
};

TEST_F(StationSettingsPasswordTest,
       PasswordIsStoredSealedWithItsKeyInAFileOfItsOwn) {
  settings_.WebPassword = "s3cret-Pa55";
  ASSERT_TRUE(settings_.SaveSettings(kPath));
  EXPECT_EQ(std::string::npos, FileText().find("s3cret"));
  EXPECT_NE(std::string::npos, FileText().find("\nWebPassword = protected \""));
  ASSERT_TRUE(fs::exists(KeyFile()));
  EXPECT_EQ(0600u, SettingsScratch::Mode(KeyFile()));
  const std::string key = SettingsScratch::Read(KeyFile());
  EXPECT_EQ(std::string::npos, FileText().find(key));

  std::vector<Status> warnings;
  EXPECT_EQ("s3cret-Pa55", Loaded(&warnings).WebPassword);
  EXPECT_TRUE(warnings.empty());
}

// An empty password is stored as a plain empty text, so a station without one never gets a key
// file.
TEST_F(StationSettingsPasswordTest, EmptyPasswordNeedsNoKey) {
  ASSERT_TRUE(settings_.SaveSettings(kPath));
  EXPECT_FALSE(fs::exists(KeyFile()));
  EXPECT_EQ("", Loaded().WebPassword);
}

TEST_F(StationSettingsPasswordTest,
       ClearPasswordOfAnOlderInstallationIsReadAndSealedAtTheNextSave) {
  WriteFile("Callsign = \"W1AW\"\nWebPassword = \"plain-old\"\n");
  std::vector<Status> warnings;
  StationSettings loaded = Loaded(&warnings);
  EXPECT_EQ("plain-old", loaded.WebPassword);
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(loaded.SettingsChanged) << "so that the end of the run saves it";
  ASSERT_TRUE(loaded.SaveSettings(kPath));
  EXPECT_EQ(std::string::npos, FileText().find("plain-old"));
  EXPECT_EQ("plain-old", Loaded().WebPassword);
  EXPECT_FALSE(Loaded().SettingsChanged);
}

TEST_F(StationSettingsPasswordTest,
       PasswordThatCannotBeOpenedReadsEmptyWithAWarning) {
  settings_.WebPassword = "hunter2";
  ASSERT_TRUE(settings_.SaveSettings(kPath));
  const std::string sealed_file = FileText();
  struct Case {
    const char* what;
    bool remove_key;
    const char* expected;
  };
  const Case cases[] = {{"key file missing", true, "kSecretKeyMissing"},
                        {"another key", false, "kSecretKeyWrong"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(sealed_file);
    if (c.remove_key) {
      fs::remove(KeyFile());
    } else {
      SettingsScratch::Write(KeyFile(), std::string(32, '\x5a'));
    }
    std::vector<Status> warnings;
    const StationSettings loaded = Loaded(&warnings);
    EXPECT_EQ("", loaded.WebPassword);
    EXPECT_EQ((std::vector<std::string>{c.expected, "kSettingsDamaged"}),
              Keys(warnings));
    EXPECT_EQ(KeyFile(), warnings[0].Insert(1));
    EXPECT_EQ(sealed_file,
              SettingsScratch::Read(scratch_.SettingsFile() + ".damaged"))
        << "the sealed password is kept for when the key comes back";
    ExpectNoWarningShows(warnings, "hunter2");
  }
}

// An unset password shows as an empty text and a set one as "(set)", so a listing of the settings
// tells the two apart without giving away the password or its length.
TEST_F(StationSettingsPasswordTest, DisplayShowsOnlyWhetherAPasswordIsSet) {
  const StationSettings::Field* password = nullptr;
  for (const auto& f : StationSettings::Fields()) {
    if (f.name == "WebPassword") password = &f;
  }
  ASSERT_NE(nullptr, password);
  EXPECT_EQ("", settings_.DisplayText(*password));
  settings_.WebPassword = "hunter2";
  EXPECT_EQ("(set)", settings_.DisplayText(*password));
}

TEST_F(StationSettingsTest, DisplayTextShowsNumbersHundredthsAndTexts) {
  settings_.Callsign = "W1AW";
  settings_.DTMFSN = 17.5f;
  std::map<std::string, std::string> shown;
  for (const auto& f : StationSettings::Fields())
    shown[std::string(f.name)] = settings_.DisplayText(f);
  EXPECT_EQ("W1AW", shown.at("Callsign"));
  EXPECT_EQ("2", shown.at("DTMFTolerance"));
  EXPECT_EQ("17.5", shown.at("DTMFSN"));
  EXPECT_EQ("-1", shown.at("APDeviceID"));
  EXPECT_EQ("0", shown.at("24HourTime"));
}

}  // namespace

}  // namespace bw
