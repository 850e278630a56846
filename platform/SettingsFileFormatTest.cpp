#include <gtest/gtest.h>

#include <string>

#include "platform/SettingsFileFormat.h"

namespace bw {

namespace {

StoredValue Dword(std::string data) {
  return {ValueKind::kDword, std::move(data)};
}
StoredValue Text(std::string data) {
  return {ValueKind::kText, std::move(data)};
}
StoredValue Sealed(std::string data) {
  return {ValueKind::kProtected, std::move(data)};
}

// An int counter is needed: an unsigned char would wrap from 255 to 0 and the loop would not end.
std::string AllBytes() {
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  return bytes;
}

TEST(SettingsFileFormatTest, AnyNameAndTextRoundTrips) {
  const std::vector<SettingsSubkey> subkeys = {
      {"",
       {{"ConfigVer", Dword("2")},
        {"Hex", Dword("0x1F")},
        {"Negative", Dword("-50")},
        {"Callsign", Text("N0CALL")},
        {"Every byte", Text(AllBytes())},
        {"Quotes \" and \\ back", Text("\"\\\"")},
        {" padded name ", Text("  padded text  ")},
        {"a = b", Text("= [x] # ;")},
        {"", Text("the nameless value")},
        {"[not a header]", Text("")},
        {"# not a comment", Text("\r\n")},
        {AllBytes(), Text("name of every byte")},
        {"WebPassword", Sealed("c2VhbGVk+/=")},
        {"Looks like a number", Text("42")}}},
      {"DTMF", {{"PatchClose", Text("#")}, {"RecordStart", Text("")}}},
      {"Signals",
       {{"Autopatch Ring", Text("/usr/share/bw/Sounds/ringin.wav")}}},
      {"Empty", {}},
      {"odd ] \"name\"", {{"x", Dword("1")}}},
  };
  const ParsedSettings parsed = ParseSettingsFile(RenderSettingsFile(subkeys));
  EXPECT_FALSE(parsed.damaged);
  EXPECT_EQ(subkeys, parsed.subkeys);
}

TEST(SettingsFileFormatTest, RenderedFileIsReadableByHand) {
  const std::string text = RenderSettingsFile(
      {{"", {{"IDInterval", Dword("10")}, {"Callsign", Text("N0CALL")}}},
       {"Signals", {{"Courtesy Tone", Text("")}}}});
  EXPECT_NE(std::string::npos,
            text.find("\nIDInterval = 10\nCallsign = \"N0CALL\"\n"));
  EXPECT_NE(std::string::npos,
            text.find("\n[Signals]\nCourtesy Tone = \"\"\n"));
}

// Mixes line endings, loose blanks and quoted and bare forms, none of which count as damage. An
// empty value becomes an empty text, and numbers keep their spelling, so 0xff is not turned into
// 255. The second DTMF header adds to the first one, which is why PatchClose follows PatchOpen and
// Signals comes last.
TEST(SettingsFileFormatTest, HandEditsAreUnderstood) {
  const ParsedSettings parsed = ParseSettingsFile(
      "; a comment\r\n"
      "  # another\n"
      "\n"
      "IDInterval=15\r\n"
      "  TailTimer   =   7  \n"
      "Callsign = W1AW\n"
      "LevelMaster = -50\n"
      "Mask = 0xff\n"
      "Empty =\n"
      "\"Quoted name\" = \"tab\\there\"\n"
      "WebPassword = protected   \"abc=\"\n"
      "Word = protected\n"
      "[ DTMF ]\n"
      "PatchOpen = *\n"
      "[\"Signals\"]\n"
      "Autopatch Ring = \"/tmp/ring.wav\"\n"
      "[DTMF]\n"
      "PatchClose = \"#\"");  // no newline at the very end
  EXPECT_FALSE(parsed.damaged);
  const std::vector<SettingsSubkey> expected = {
      {"",
       {{"IDInterval", Dword("15")},
        {"TailTimer", Dword("7")},
        {"Callsign", Text("W1AW")},
        {"LevelMaster", Dword("-50")},
        {"Mask", Dword("0xff")},
        {"Empty", Text("")},
        {"Quoted name", Text("tab\there")},
        {"WebPassword", Sealed("abc=")},
        {"Word", Text("protected")}}},
      {"DTMF", {{"PatchOpen", Text("*")}, {"PatchClose", Text("#")}}},
      {"Signals", {{"Autopatch Ring", Text("/tmp/ring.wav")}}},
  };
  EXPECT_EQ(expected, parsed.subkeys);
}

TEST(SettingsFileFormatTest, UnreadableLinesAreSkippedAndReported) {
  struct Case {
    const char* what;
    std::string line;
  };
  const Case cases[] = {
      {"no equals sign", "just some words"},
      {"no name", " = 5"},
      {"unterminated quote", "Callsign = \"W1A"},
      {"unknown escape", "Callsign = \"a\\qb\""},
      {"short hex escape", "Callsign = \"a\\x4\""},
      {"junk after the quote", "Callsign = \"W1AW\" junk"},
      {"unterminated quoted name", "\"Callsign = 1"},
      {"quoted name without equals", "\"Callsign\" 1"},
      {"sealed text unterminated", "WebPassword = protected \"abc"},
      {"NUL byte", std::string("IDInterval = 1\0 2", 16)},
      {"binary junk", "\x01\x02\xff\xfe\x7f junk = 3"},
      {"escape at the end of the line", "Callsign = \"abc\\"},
      {"bytes that are no text, as a bare value", "COM7 = \xc3\x28\xa0"},
      {"bytes that are no text, as a bare name", "\xfe\xff\x80 = 1"},
      {"a cut-off UTF-8 sequence", "Callsign = N0\xe2\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ParsedSettings parsed =
        ParseSettingsFile("TailTimer = 5\n" + c.line + "\nVoxDelay = 100\n");
    EXPECT_TRUE(parsed.damaged);
    const StoredValues expected = {{"TailTimer", Dword("5")},
                                   {"VoxDelay", Dword("100")}};
    ASSERT_EQ(1u, parsed.subkeys.size());
    EXPECT_EQ(expected, parsed.subkeys[0].values);
  }
}

TEST(SettingsFileFormatTest, TextOutsideQuotesMayBeAnyUtf8) {
  const ParsedSettings parsed = ParseSettingsFile(
      "Ort = Z\xc3\xbcrich\n"
      "Callsign = \"raw \xff\xfe bytes inside quotes\"\n");
  EXPECT_FALSE(parsed.damaged);
  const StoredValues expected = {
      {"Ort", Text("Z\xc3\xbcrich")},
      {"Callsign", Text("raw \xff\xfe bytes inside quotes")}};
  EXPECT_EQ(expected, parsed.subkeys[0].values);
}

TEST(SettingsFileFormatTest, JunkAfterAHeaderNeverBecomesEntriesOfIt) {
  // A file damaged by binary data: the bytes happen to hold "=" signs.
  const ParsedSettings parsed = ParseSettingsFile(
      "[Ports]\nCOM1 = \"/dev/ttyUSB0\"\n\x89PNG=\x1a\xfe\n"
      "\xd0\xcf=\x11\xe0\xa1\n");
  EXPECT_TRUE(parsed.damaged);
  const std::vector<SettingsSubkey> expected = {
      {"", {}}, {"Ports", {{"COM1", Text("/dev/ttyUSB0")}}}};
  EXPECT_EQ(expected, parsed.subkeys);
}

TEST(SettingsFileFormatTest, ManyNamesAndSubkeysKeepTheirOrderAndLastValue) {
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    text += "[S" + std::to_string(i % 100) + "]\n";
    text += "N" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  }
  text += "[S7]\nN7 = \"again\"\n";
  const ParsedSettings parsed = ParseSettingsFile(text);
  EXPECT_TRUE(parsed.damaged);  // N7 given twice
  ASSERT_EQ(101u, parsed.subkeys.size());
  EXPECT_EQ("S7", parsed.subkeys[8].name);
  ASSERT_EQ(200u, parsed.subkeys[8].values.size());
  EXPECT_EQ((std::pair<std::string, StoredValue>{"N7", Text("again")}),
            parsed.subkeys[8].values[0]);
  EXPECT_EQ("N19907", parsed.subkeys[8].values.back().first);
}

TEST(SettingsFileFormatTest,
     ValuesUnderAnUnreadableHeaderAreSkippedUntilTheNextOne) {
  const char* headers[] = {"[DTMF", "[]", "[\"\"]", "[DTMF] x", "[\"DTMF]"};
  for (const char* header : headers) {
    SCOPED_TRACE(header);
    const ParsedSettings parsed =
        ParseSettingsFile(std::string("A = 1\n[Signals]\nB = 2\n") + header +
                          "\nC = 3\n[DTMF]\nD = 4\n");
    EXPECT_TRUE(parsed.damaged);
    const std::vector<SettingsSubkey> expected = {
        {"", {{"A", Dword("1")}}},
        {"Signals", {{"B", Dword("2")}}},
        {"DTMF", {{"D", Dword("4")}}}};
    EXPECT_EQ(expected, parsed.subkeys);
  }
}

TEST(SettingsFileFormatTest,
     ANameGivenTwiceKeepsTheLaterValueAndCountsAsDamage) {
  const ParsedSettings parsed = ParseSettingsFile("A = 1\nB = 2\nA = \"x\"\n");
  EXPECT_TRUE(parsed.damaged);
  const StoredValues expected = {{"A", Text("x")}, {"B", Dword("2")}};
  EXPECT_EQ(expected, parsed.subkeys[0].values);
}

TEST(SettingsFileFormatTest, FileCutShortKeepsEverythingBeforeTheCut) {
  const std::string whole = RenderSettingsFile(
      {{"", {{"IDInterval", Dword("10")}, {"Callsign", Text("N0CALL")}}}});
  const std::string cut =
      whole.substr(0, whole.size() - 4);  // inside the callsign
  const ParsedSettings parsed = ParseSettingsFile(cut);
  EXPECT_TRUE(parsed.damaged);
  const StoredValues expected = {{"IDInterval", Dword("10")}};
  EXPECT_EQ(expected, parsed.subkeys[0].values);
}

}  // namespace

}  // namespace bw
