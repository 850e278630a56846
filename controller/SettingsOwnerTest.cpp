#include <gtest/gtest.h>

#include "controller/SettingsOwner.h"
#include "platform/testing/SettingsScratch.h"

namespace bw {
namespace {

class SettingsOwnerTest : public ::testing::Test {
 protected:
  static constexpr std::string_view kPath = StationSettings::kPath;
  SettingsScratch scratch_;
};

TEST_F(SettingsOwnerTest, EveryChangeIsMarkedAndSavedOnce) {
  SettingsOwner owner{StationSettings(scratch_.MakeFolders())};
  EXPECT_FALSE(owner.Changed());
  EXPECT_TRUE(owner.SaveIfChanged(kPath).IsOk());
  EXPECT_FALSE(SettingsScratch::Exists(scratch_.SettingsFile()));  // nothing

  owner.ChangeSettings([](StationSettings& s) { s.APFwdEnabled = 1; });
  EXPECT_TRUE(owner.Changed());
  EXPECT_EQ(owner.Settings().APFwdEnabled, 1);
  EXPECT_TRUE(owner.SaveIfChanged(kPath).IsOk());
  EXPECT_FALSE(owner.Changed());

  StationSettings read(scratch_.MakeFolders());
  ASSERT_TRUE(read.LoadSettings(kPath));
  EXPECT_EQ(read.APFwdEnabled, 1);
}

TEST_F(SettingsOwnerTest, LoadedRecordKeepsItsChangedFlag) {
  StationSettings record(scratch_.MakeFolders());
  record.SettingsChanged = true;  // e.g. a password to seal
  SettingsOwner owner(std::move(record));
  EXPECT_TRUE(owner.Changed());
}

TEST_F(SettingsOwnerTest, FailedSaveKeepsTheFlagAndSaysWhy) {
  SettingsOwner owner{StationSettings(scratch_.MakeFolders())};
  owner.ChangeSettings([](StationSettings& s) { s.Callsign = "N0CALL"; });
  // A file where the maker's folder belongs: the key cannot be created.
  SettingsScratch::Write(scratch_.Config() + "/Quillmoor", "");
  const Status saved = owner.SaveIfChanged(kPath);
  EXPECT_FALSE(saved.IsOk());
  EXPECT_FALSE(saved.Key().empty());
  EXPECT_TRUE(owner.Changed());
}

}  // namespace
}  // namespace bw
