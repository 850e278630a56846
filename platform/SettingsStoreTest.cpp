#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "platform/SettingsStore.h"
#include "platform/testing/SettingsScratch.h"

namespace bw {

namespace {

namespace fs = std::filesystem;

TEST(SettingsStoreTest, KeyPathMapsToFoldersUnderTheConfigFolder) {
  EXPECT_EQ("/c/Quillmoor/Tarnhollow",
            SettingsStore::KeyFolder("/c", "Quillmoor\\Tarnhollow"));
  EXPECT_EQ("/Quillmoor", SettingsStore::KeyFolder("/", "Quillmoor"));
  const char* invalid[] = {"",
                           "Quillmoor\\",
                           "\\Tarnhollow",
                           "Quillmoor\\\\Tarnhollow",
                           "..\\Tarnhollow",
                           "Quillmoor\\.",
                           "Quill/moor",
                           "Quill\nmoor"};
  for (const char* path : invalid) {
    SCOPED_TRACE(path);
    EXPECT_EQ("", SettingsStore::KeyFolder("/c", path));
  }
  EXPECT_EQ("", SettingsStore::KeyFolder("", "Quillmoor\\Tarnhollow"));
}

TEST(SettingsStoreTest, ParseDwordTakesThe32BitRangeInDecimalAndHex) {
  struct Case {
    const char* text;
    std::optional<uint32_t> expected;
  };
  // A negative number maps to 2^32 plus its value: -2147483648 gives 4294967296 - 2147483648 =
  // 0x80000000. One step past either end is refused, not wrapped.
  const Case cases[] = {
      {"0", 0u},
      {"42", 42u},
      {"007", 7u},
      {"-1", 0xffffffffu},
      {"-2147483648", 0x80000000u},
      {"-2147483649", std::nullopt},
      {"4294967295", 0xffffffffu},
      {"4294967296", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"0x1F", 0x1fu},
      {"0XFFFFFFFF", 0xffffffffu},
      {"0x100000000", std::nullopt},
      {"-0x1", std::nullopt},
      {"0x", std::nullopt},
      {"+5", std::nullopt},
      {"--5", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"12a", std::nullopt},
      {" 1", std::nullopt},
      {"1.5", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.expected, SettingsStore::ParseDword(c.text));
  }
}

// googletest builds a new fixture object for each test, so no test sees another's scratch_.
// Members are initialised in the order declared and both paths are asked of scratch_, so it must
// stay first.
class SettingsStoreFileTest : public ::testing::Test {
 protected:
  SettingsScratch scratch_;
  std::string folder_ = scratch_.KeyFolder();
  std::string file_ = scratch_.SettingsFile();
};

TEST_F(SettingsStoreFileTest, MissingKeyIsNotFoundAndLeavesTheStoreEmpty) {
  SettingsStore store(folder_);
  const Status loaded = store.Load();
  EXPECT_EQ("kSettingsNotFound", loaded.Key());
  EXPECT_TRUE(store.Values("").empty());
  EXPECT_FALSE(store.HasSubkey("DTMF"));
}

TEST_F(SettingsStoreFileTest,
       SaveCreatesPrivateFoldersAndFileAndLoadsBackInOrder) {
  SettingsStore store(folder_);
  store.SetDword("", "ConfigVer", 2);
  store.SetDword("", "LevelMaster", static_cast<uint32_t>(-50));
  store.SetText("", "Callsign", "N0CALL");
  store.SetProtected("", "WebPassword", "c2VhbGVk");
  store.CreateSubkey("Ports");
  store.SetText("DTMF", "PatchClose", "#");
  ASSERT_TRUE(store.Save().IsOk());

  EXPECT_EQ(0600u, SettingsScratch::Mode(file_));
  EXPECT_EQ(0700u, SettingsScratch::Mode(folder_));
  EXPECT_EQ(0700u, SettingsScratch::Mode(scratch_.Config() + "/Quillmoor"));

  SettingsStore loaded(folder_);
  ASSERT_TRUE(loaded.Load().IsOk());
  EXPECT_FALSE(loaded.Damaged());
  const StoredValues expected = {
      {"ConfigVer", {ValueKind::kDword, "2"}},
      {"LevelMaster", {ValueKind::kDword, "-50"}},
      {"Callsign", {ValueKind::kText, "N0CALL"}},
      {"WebPassword", {ValueKind::kProtected, "c2VhbGVk"}}};
  EXPECT_EQ(expected, loaded.Values(""));
  EXPECT_TRUE(loaded.HasSubkey("Ports"));
  ASSERT_NE(nullptr, loaded.Find("DTMF", "PatchClose"));
  EXPECT_EQ("#", loaded.Find("DTMF", "PatchClose")->data);
  EXPECT_EQ(nullptr, loaded.Find("DTMF", "PatchOpen"));
  EXPECT_EQ(nullptr, loaded.Find("Nowhere", "PatchClose"));
}

TEST_F(SettingsStoreFileTest, ValuesNotWrittenAgainStayWhereTheyWere) {
  SettingsScratch::Write(
      file_, "A = 1\nOld = \"kept\"\nB = 2\n[Signals]\nGone = \"x\"\n");
  SettingsStore store(folder_);
  ASSERT_TRUE(store.Load().IsOk());
  store.SetDword("", "A", 10);
  store.SetText("", "New", "added");
  store.SetText("Signals", "Other", "y");
  ASSERT_TRUE(store.Save().IsOk());

  SettingsStore again(folder_);
  ASSERT_TRUE(again.Load().IsOk());
  const StoredValues expected = {{"A", {ValueKind::kDword, "10"}},
                                 {"Old", {ValueKind::kText, "kept"}},
                                 {"B", {ValueKind::kDword, "2"}},
                                 {"New", {ValueKind::kText, "added"}}};
  EXPECT_EQ(expected, again.Values(""));
  const StoredValues signals = {{"Gone", {ValueKind::kText, "x"}},
                                {"Other", {ValueKind::kText, "y"}}};
  EXPECT_EQ(signals, again.Values("Signals"));
}

TEST_F(SettingsStoreFileTest, SaveMakesAnExistingFilePrivate) {
  SettingsScratch::Write(file_, "A = 1\n");
  // The wide mode is set by hand, so the 0600 seen at the end can only come from Save.
  fs::permissions(file_, fs::perms(0644));
  SettingsStore store(folder_);
  ASSERT_TRUE(store.Load().IsOk());
  ASSERT_TRUE(store.Save().IsOk());
  EXPECT_EQ(0600u, SettingsScratch::Mode(file_));
}

// A write that fails half-way (here: the file-size limit) must leave the
// old file as it was, and no temporary file beside it.
TEST_F(SettingsStoreFileTest, FailedWriteLeavesTheOldFile) {
  const std::string old = "Callsign = \"OLD\"\n";
  SettingsScratch::Write(file_, old);
  SettingsStore store(folder_);
  ASSERT_TRUE(store.Load().IsOk());
  store.SetText("", "Callsign", std::string(64 * 1024, 'N'));

  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
  const Status written = store.Save();
  ::setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_EQ("kSettingsCannotWrite", written.Key());
  EXPECT_EQ(file_, written.Insert(1));
  EXPECT_FALSE(written.Insert(2).empty());
  EXPECT_EQ(old, SettingsScratch::Read(file_));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_))
    ++entries;
  EXPECT_EQ(1, entries) << "a temporary file was left behind";
}

TEST_F(SettingsStoreFileTest, SaveFailsWhenTheKeyFolderCannotBeCreated) {
  // A plain file holds the name of the upper folder, so the key's folder cannot be made beneath
  // it.
  SettingsScratch::Write(scratch_.Config() + "/Quillmoor", "a file in the way");
  SettingsStore store(folder_);
  store.SetDword("", "A", 1);
  EXPECT_EQ("kCannotCreateFolder", store.Save().Key());
}

TEST_F(SettingsStoreFileTest, UnreadableFileIsReportedAsSuch) {
  // Reading a folder as a file fails for root too, whereas removing permission bits would not stop
  // root.
  fs::create_directories(file_);  // a folder where the file should be
  SettingsStore store(folder_);
  const Status loaded = store.Load();
  EXPECT_EQ("kSettingsCannotRead", loaded.Key());
  EXPECT_EQ(file_, loaded.Insert(1));
}

TEST_F(SettingsStoreFileTest,
       OverlongFileIsReadUpToTheLimitAndCountsAsDamaged) {
  std::string text = "A = 1\n";
  while (text.size() <= SettingsStore::kMaxFileBytes)
    text += "# padding padding padding\n";
  text += "B = 2\n";
  SettingsScratch::Write(file_, text);
  SettingsStore store(folder_);
  ASSERT_TRUE(store.Load().IsOk());
  EXPECT_TRUE(store.Damaged());
  EXPECT_NE(nullptr, store.Find("", "A"));
  EXPECT_EQ(nullptr, store.Find("", "B"));
}

TEST_F(SettingsStoreFileTest, BackupIsAnExactPrivateCopyReplacingAnOlderOne) {
  const std::string damaged =
      std::string("A = 1\n\x01\x02 junk\nB = \"cut", 22);
  SettingsScratch::Write(file_, damaged);
  SettingsScratch::Write(file_ + ".damaged", "an older copy");
  SettingsStore store(folder_);
  ASSERT_TRUE(store.Load().IsOk());
  EXPECT_TRUE(store.Damaged());
  ASSERT_TRUE(store.KeepBackup().IsOk());
  EXPECT_EQ(file_ + ".damaged", store.BackupPath());
  EXPECT_EQ(damaged, SettingsScratch::Read(store.BackupPath()));
  EXPECT_EQ(0600u, SettingsScratch::Mode(store.BackupPath()));
}

TEST_F(SettingsStoreFileTest, DeleteRemovesTheKeyButNotTheMakersFolder) {
  SettingsStore store(folder_);
  store.SetDword("", "A", 1);
  ASSERT_TRUE(store.Save().IsOk());
  ASSERT_TRUE(store.KeepBackup().IsOk());
  // Both the settings file and its backup are there at this point. The folder can go only once
  // both are removed.
  ASSERT_TRUE(store.Delete().IsOk());
  EXPECT_FALSE(fs::exists(folder_));
  EXPECT_TRUE(fs::is_directory(scratch_.Config() + "/Quillmoor"));
  EXPECT_TRUE(store.Delete().IsOk()) << "deleting a deleted key is fine";
}

TEST_F(SettingsStoreFileTest, DeleteKeepsTheFolderWhenOtherFilesAreInIt) {
  SettingsScratch::Write(file_, "A = 1\n");
  SettingsScratch::Write(folder_ + "/notes.txt", "mine");
  // Delete needs no Load first, as it works on the files and not on the values held.
  ASSERT_TRUE(SettingsStore(folder_).Delete().IsOk());
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_TRUE(fs::exists(folder_ + "/notes.txt"));
}

TEST_F(SettingsStoreFileTest, ExclusiveWriteKeepsAnExistingFile) {
  const std::string path = scratch_.Root() + "/key";
  ASSERT_TRUE(SettingsStore::WriteFileAtomically(path, "first", true).IsOk());
  EXPECT_EQ("kFileExists",
            SettingsStore::WriteFileAtomically(path, "second", true).Key());
  EXPECT_EQ("first", SettingsScratch::Read(path));
  ASSERT_TRUE(SettingsStore::WriteFileAtomically(path, "third").IsOk());
  EXPECT_EQ("third", SettingsScratch::Read(path));
  EXPECT_EQ(0600u, SettingsScratch::Mode(path));
}

}  // namespace

}  // namespace bw
