#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Folders.h"
#include "platform/testing/SettingsScratch.h"

namespace bw {

namespace {

namespace fs = std::filesystem;

class FoldersTest : public ::testing::Test {
 protected:
  SettingsScratch scratch_;
  std::string Home() const { return scratch_.Home(); }
};

TEST_F(FoldersTest, DataFolderIsDecidedFromTheEnvironmentAndCreatedStepByStep) {
  const std::string root = scratch_.Root();
  struct Case {
    const char* what;
    Environment env;
    std::string expected;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME",
       {{"HOME", Home()}, {"XDG_DATA_HOME", root + "/xdg"}},
       root + "/xdg/Quillmoor/Tarnhollow"},
      {"trailing slashes",
       {{"HOME", Home()}, {"XDG_DATA_HOME", root + "/slash//"}},
       root + "/slash/Quillmoor/Tarnhollow"},
      {"HOME without XDG_DATA_HOME",
       {{"HOME", Home()}},
       Home() + "/.local/share/Quillmoor/Tarnhollow"},
      {"relative XDG_DATA_HOME is ignored",
       {{"HOME", Home()}, {"XDG_DATA_HOME", "rel/data"}},
       Home() + "/.local/share/Quillmoor/Tarnhollow"},
      {"empty XDG_DATA_HOME is ignored",
       {{"HOME", Home()}, {"XDG_DATA_HOME", ""}},
       Home() + "/.local/share/Quillmoor/Tarnhollow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = Folders(c.env, "").EnsureDataFolder();
    EXPECT_EQ(c.expected, folder);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(0700u, SettingsScratch::Mode(folder));
    EXPECT_EQ(0700u,
              SettingsScratch::Mode(fs::path(folder).parent_path().string()));
    EXPECT_EQ(folder, Folders(c.env, "").EnsureDataFolder())
        << "an existing folder is fine";
  }
}

TEST_F(FoldersTest, NoBaseGivesNoDataFolderAndCreatesNothing) {
  const Environment cases[] = {
      {}, {{"HOME", ""}}, {{"HOME", "relative"}, {"XDG_DATA_HOME", "x"}}};
  for (const Environment& env : cases) {
    EXPECT_EQ("", Folders(env, "").EnsureDataFolder());
  }
  EXPECT_FALSE(fs::exists("Quillmoor"));
  EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(FoldersTest, DataFolderThatCannotBeCreatedIsStillNamed) {
  SettingsScratch::Write(scratch_.Root() + "/file", "in the way");
  const Environment env{{"XDG_DATA_HOME", scratch_.Root() + "/file"}};
  EXPECT_EQ(scratch_.Root() + "/file/Quillmoor/Tarnhollow",
            Folders(env, "").EnsureDataFolder());
}

TEST_F(FoldersTest, DocumentsFolderFollowsUserDirsThenDocumentsThenHome) {
  const std::string user_dirs = scratch_.Config() + "/user-dirs.dirs";
  struct Case {
    const char* what;
    const char* user_dirs;  // nullptr: no file
    bool make_documents;    // ~/Documents exists
    std::string expected;
  };
  const Case cases[] = {
      {"$HOME path", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", false,
       Home() + "/Papers"},
      {"absolute path, last one wins",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_DOCUMENTS_DIR=\"/srv/old\"\n  XDG_DOCUMENTS_DIR=\"/srv/docs/\"  "
       "\r\n",
       false, "/srv/docs"},
      {"shell escapes", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", false,
       Home() + "/My \"Docs\""},
      {"$HOME alone", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", true, Home()},
      {"relative value ignored", "XDG_DOCUMENTS_DIR=\"Papers\"\n", true,
       Home() + "/Documents"},
      {"unquoted value ignored", "XDG_DOCUMENTS_DIR=$HOME/Papers\n", false,
       Home()},
      {"other variables only", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", true,
       Home() + "/Documents"},
      {"no file, ~/Documents exists", nullptr, true, Home() + "/Documents"},
      {"no file, no ~/Documents", nullptr, false, Home()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(scratch_.Config());
    fs::remove_all(Home());
    fs::create_directories(Home());
    if (c.user_dirs) SettingsScratch::Write(user_dirs, c.user_dirs);
    if (c.make_documents) fs::create_directories(Home() + "/Documents");
    EXPECT_EQ(c.expected, scratch_.MakeFolders().DocumentsFolder());
    EXPECT_EQ(c.make_documents, fs::exists(Home() + "/Documents"))
        << "nothing is created";
  }
}

TEST_F(FoldersTest, DocumentsFolderWithoutHomeIsEmpty) {
  SettingsScratch::Write(scratch_.Config() + "/user-dirs.dirs",
                         "XDG_DOCUMENTS_DIR=\"$HOME/D\"\n");
  EXPECT_EQ(
      "",
      Folders({{"XDG_CONFIG_HOME", scratch_.Config()}}, "").DocumentsFolder());
  SettingsScratch::Write(scratch_.Config() + "/user-dirs.dirs",
                         "XDG_DOCUMENTS_DIR=\"/srv/d\"\n");
  EXPECT_EQ(
      "/srv/d",
      Folders({{"XDG_CONFIG_HOME", scratch_.Config()}}, "").DocumentsFolder());
}

TEST_F(FoldersTest, ConfigFolderFollowsXdgConfigHome) {
  EXPECT_EQ(scratch_.Config(), scratch_.MakeFolders().ConfigFolder());
  EXPECT_EQ(Home() + "/.config",
            Folders({{"HOME", Home()}}, "").ConfigFolder());
  EXPECT_EQ(Home() + "/.config",
            Folders({{"HOME", Home()}, {"XDG_CONFIG_HOME", "cfg"}}, "")
                .ConfigFolder());
  EXPECT_EQ("", Folders({}, "").ConfigFolder());
}

TEST_F(FoldersTest, ProgramFolderIsTheFolderOfTheRunningProgram) {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  exe[n] = '\0';
  EXPECT_EQ(fs::path(exe).parent_path().string(),
            Folders::ForProcess().ProgramFolder());
  EXPECT_EQ("/opt/bw", Folders({}, "/opt/bw/").ProgramFolder());
}

TEST_F(FoldersTest, CreateFolderPathMakesParentsAndReportsWhatIsInTheWay) {
  const std::string deep = scratch_.Root() + "/a/b/c";
  EXPECT_TRUE(CreateFolderPath(deep).IsOk());
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(CreateFolderPath(deep).IsOk());

  SettingsScratch::Write(scratch_.Root() + "/file", "x");
  const Status blocked = CreateFolderPath(scratch_.Root() + "/file/sub");
  EXPECT_EQ("kCannotCreateFolder", blocked.Key());
  // The insert names the whole folder that was asked for, not the file that blocked it.
  EXPECT_EQ(scratch_.Root() + "/file/sub", blocked.Insert(1));
}

TEST_F(FoldersTest, ProcessEnvironmentIsCopied) {
  ::setenv("BW_FOLDERS_TEST", "a=b", 1);
  // The entry reads BW_FOLDERS_TEST=a=b, so only the first "=" may separate name from value.
  EXPECT_EQ("a=b", ProcessEnvironment().at("BW_FOLDERS_TEST"));
}

}  // namespace

}  // namespace bw
