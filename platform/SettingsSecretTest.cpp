#include <gtest/gtest.h>

#include <filesystem>

#include "platform/SettingsSecret.h"
#include "platform/testing/SettingsScratch.h"

namespace bw {

namespace {

namespace fs = std::filesystem;

// The members depend on their order: the folder must exist before the key path is built from it,
// and the path before the object that uses it.
class SettingsSecretTest : public ::testing::Test {
 protected:
  SettingsScratch scratch_;
  std::string key_ = scratch_.Root() + "/webpassword.key";
  SettingsSecret secret_{key_};
};

// Looks at inserts 1 and 2, the places where the failures carry the file path and the system's
// text.
void ExpectNoInsertHolds(const Status& status, const std::string& secret) {
  EXPECT_EQ(std::string::npos, status.Insert(1).find(secret));
  EXPECT_EQ(std::string::npos, status.Insert(2).find(secret));
}

TEST_F(SettingsSecretTest, SealedTextOpensWithTheKeyItCreated) {
  // The length is given because the text holds a NUL: 13 + 1 + 1 + 8 = 23 bytes.
  const std::string plain("correct horse\0\xff battery", 23);
  Result<std::string> sealed = secret_.Seal(plain);
  ASSERT_TRUE(sealed.IsOk());
  EXPECT_EQ(std::string::npos, sealed->find("horse"));
  EXPECT_EQ(32u, fs::file_size(key_));
  EXPECT_EQ(0600u, SettingsScratch::Mode(key_));

  Result<std::string> opened = secret_.Open(*sealed);
  ASSERT_TRUE(opened.IsOk());
  EXPECT_EQ(plain, *opened);

  Result<std::string> again = secret_.Seal(plain);
  ASSERT_TRUE(again.IsOk());
  EXPECT_NE(*sealed, *again) << "each sealing takes a fresh nonce";
  EXPECT_EQ(32u, fs::file_size(key_)) << "the key is made once";
}

// An empty text still yields a nonce and a tag, so its sealed form is not empty and differs from
// the empty input refused below.
TEST_F(SettingsSecretTest, EmptyTextSealsAndOpens) {
  Result<std::string> sealed = secret_.Seal("");
  ASSERT_TRUE(sealed.IsOk());
  Result<std::string> opened = secret_.Open(*sealed);
  ASSERT_TRUE(opened.IsOk());
  EXPECT_EQ("", *opened);
}

TEST_F(SettingsSecretTest, WhatCannotBeOpenedSaysWhyWithoutTheSecret) {
  const std::string plain = "hunter2";
  Result<std::string> sealed = secret_.Seal(plain);
  ASSERT_TRUE(sealed.IsOk());
  std::string tampered = *sealed;
  tampered[tampered.size() / 2] =
      tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';

  struct Case {
    const char* what;
    std::string sealed;
    const char* expected;
  };
  const Case cases[] = {
      {"tampered box", tampered, "kSecretKeyWrong"},
      {"not base64", "***", "kSecretKeyWrong"},
      {"too short for a box", "AAAA", "kSecretKeyWrong"},
      {"empty", "", "kSecretKeyWrong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result<std::string> opened = secret_.Open(c.sealed);
    ASSERT_FALSE(opened.IsOk());
    EXPECT_EQ(c.expected, opened.Error().Key());
    EXPECT_EQ(key_, opened.Error().Insert(1));
  }

  SettingsScratch::Write(key_, std::string(32, 'k'));
  Result<std::string> other_key = secret_.Open(*sealed);
  ASSERT_FALSE(other_key.IsOk());
  EXPECT_EQ("kSecretKeyWrong", other_key.Error().Key());
  ExpectNoInsertHolds(other_key.Error(), plain);

  fs::remove(key_);
  Result<std::string> no_key = secret_.Open(*sealed);
  ASSERT_FALSE(no_key.IsOk());
  EXPECT_EQ("kSecretKeyMissing", no_key.Error().Key());
}

TEST_F(SettingsSecretTest, AKeyFileThatIsNoKeyIsReplacedWhenSealing) {
  // Five bytes are not a key: Open reports that, and Seal writes a new key over the file.
  SettingsScratch::Write(key_, "short");
  EXPECT_EQ("kSecretKeyWrong", secret_.Open("AAAA").Error().Key());
  Result<std::string> sealed = secret_.Seal("pw");
  ASSERT_TRUE(sealed.IsOk());
  EXPECT_EQ(32u, fs::file_size(key_));
  EXPECT_EQ("pw", *secret_.Open(*sealed));
}

TEST_F(SettingsSecretTest, UnreadableKeyFailsSealingRatherThanReplacingIt) {
  // A folder can be opened for reading but not read, which gives a read error rather than a
  // missing key. This also holds when the tests run as root, where file modes would not block the
  // read.
  fs::create_directories(key_);  // a folder where the key should be
  Result<std::string> sealed = secret_.Seal("pw");
  ASSERT_FALSE(sealed.IsOk());
  EXPECT_EQ("kSecretKeyCannotRead", sealed.Error().Key());
  EXPECT_TRUE(fs::is_directory(key_));
}

// The second call finds no file and must succeed as well.
TEST_F(SettingsSecretTest, DeleteKeyRemovesItAndAMissingOneIsFine) {
  ASSERT_TRUE(secret_.Seal("pw").IsOk());
  EXPECT_TRUE(secret_.DeleteKey().IsOk());
  EXPECT_FALSE(fs::exists(key_));
  EXPECT_TRUE(secret_.DeleteKey().IsOk());
}

}  // namespace

}  // namespace bw
