#include <gtest/gtest.h>

#include "controller/SipSettings.h"
#include "controller/StationSettings.h"
#include "platform/testing/SettingsScratch.h"
#include "platform/testing/TempFolder.h"

namespace bw {
namespace {

class SipSettingsTest : public ::testing::Test {
 protected:
  SipSettings TwoAccounts() {
    SipSettings s;
    SipAccount pbx;
    pbx.name = "Club PBX";
    pbx.registrar = "pbx.example.net:5070";
    pbx.user = "w1aw";
    pbx.auth_user = "w1aw-auth";
    pbx.password = "correct horse";
    pbx.transport = "tcp";
    pbx.local_port = 0;
    SipAccount direct;
    direct.name = "Direct";
    s.accounts = {pbx, direct};
    s.location = {"1", "555", "9"};
    return s;
  }

  TempFolder folder_{"sip-settings"};
  SettingsSecret secret_{folder_.File("webpassword.key")};
};

TEST_F(SipSettingsTest, WhatIsWrittenReadsBackThroughTheFile) {
  SettingsStore store(folder_.path());
  ASSERT_TRUE(WriteSipSettings(TwoAccounts(), store, secret_).IsOk());
  ASSERT_TRUE(store.Save().IsOk());
  EXPECT_EQ(std::string::npos,
            TempFolder::Read(store.FilePath()).find("correct horse"));

  SettingsStore again(folder_.path());
  ASSERT_TRUE(again.Load().IsOk());
  Result<SipSettings> read = ReadSipSettings(again, secret_);
  ASSERT_TRUE(read.IsOk());
  const SipSettings want = TwoAccounts();
  ASSERT_EQ(2u, read->accounts.size());
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(want.accounts[i].name);
    const SipAccount& a = read->accounts[i];
    const SipAccount& w = want.accounts[i];
    EXPECT_EQ(w.name, a.name);
    EXPECT_EQ(w.registrar, a.registrar);
    EXPECT_EQ(w.user, a.user);
    EXPECT_EQ(w.auth_user, a.auth_user);
    EXPECT_EQ(w.password, a.password);
    EXPECT_EQ(w.transport, a.transport);
    EXPECT_EQ(w.local_port, a.local_port);
  }
  EXPECT_EQ("555", read->location.area_code);
  EXPECT_EQ("9", read->location.dial_prefix);
  EXPECT_FALSE(read->needs_sealing);
}

TEST_F(SipSettingsTest, NothingStoredMeansNoAccounts) {
  SettingsStore store(folder_.path());
  Result<SipSettings> read = ReadSipSettings(store, secret_);
  ASSERT_TRUE(read.IsOk());
  EXPECT_TRUE(read->accounts.empty());
  EXPECT_EQ("1", read->location.country_code);
}

TEST_F(SipSettingsTest, AClearPasswordIsReadAndAskedToBeSealed) {
  SettingsStore store(folder_.path());
  store.SetDword(SipSettings::kSubkey, "AccountCount", 1);
  store.SetText(SipSettings::kSubkey, "Account 0 Password", "by hand");
  Result<SipSettings> read = ReadSipSettings(store, secret_);
  ASSERT_TRUE(read.IsOk());
  EXPECT_EQ("by hand", read->accounts.at(0).password);
  EXPECT_EQ(5060, read->accounts[0].local_port);
  EXPECT_EQ("Account 0", read->accounts[0].name);
  EXPECT_TRUE(read->needs_sealing);
}

TEST_F(SipSettingsTest, APasswordSealedWithAnotherKeyFails) {
  SettingsStore store(folder_.path());
  ASSERT_TRUE(WriteSipSettings(TwoAccounts(), store, secret_).IsOk());
  ASSERT_TRUE(secret_.DeleteKey().IsOk());
  Result<SipSettings> read = ReadSipSettings(store, secret_);
  ASSERT_FALSE(read.IsOk());
  EXPECT_EQ("kSecretKeyMissing", read.Error().Key());
}

TEST_F(SipSettingsTest, TheStationsSettingsKeepTheAccounts) {
  SettingsScratch scratch;
  StationSettings settings(scratch.MakeFolders());
  settings.SetDefaults();
  settings.Sip = TwoAccounts();
  ASSERT_TRUE(settings.SaveSettings(StationSettings::kPath));
  EXPECT_EQ(
      std::string::npos,
      SettingsScratch::Read(scratch.SettingsFile()).find("correct horse"));

  StationSettings loaded(scratch.MakeFolders());
  loaded.SetDefaults();
  ASSERT_TRUE(loaded.LoadSettings(StationSettings::kPath));
  ASSERT_EQ(2u, loaded.Sip.accounts.size());
  EXPECT_EQ("Club PBX", loaded.Sip.accounts[0].name);
  EXPECT_EQ("correct horse", loaded.Sip.accounts[0].password);
  EXPECT_EQ("555", loaded.Sip.location.area_code);
  EXPECT_FALSE(loaded.SettingsChanged);
}

}  // namespace
}  // namespace bw
