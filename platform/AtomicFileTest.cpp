#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/testing/TempFolder.h"

namespace bw {
namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const {
    return folder_ + "/" + name;
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  TempFolder temp_{"atomic"};
  const std::string folder_ = temp_.path();
};

TEST_F(AtomicFileTest, CopyKeepsAFileLargerThanACopyMayBeWhole) {
  const std::string big(3 << 20, 'x');
  Write("settings.conf", big);
  Write("settings.conf.damaged", "an older copy");
  ASSERT_TRUE(KeepCopyOf(Path("settings.conf"), Path("settings.conf.damaged"),
                         /*max_copy_bytes=*/1024, "kSettingsCannotWrite")
                  .IsOk());
  EXPECT_EQ(big, Read("settings.conf.damaged"));
  // A save replaces the file by a new one; the copy keeps the old bytes.
  ASSERT_TRUE(SaveFileAtomically(Path("settings.conf"), "new", "k").IsOk());
  EXPECT_EQ("new", Read("settings.conf"));
  EXPECT_EQ(big, Read("settings.conf.damaged"));
  EXPECT_EQ((std::set<std::string>{"settings.conf", "settings.conf.damaged"}),
            Names());
}

TEST_F(AtomicFileTest, CopyOfAMissingFileFailsWithItsKey) {
  const Status kept =
      KeepCopyOf(Path("none"), Path("none.damaged"), 1024, "kCannotKeep");
  EXPECT_EQ("kCannotKeep", kept.Key());
  EXPECT_TRUE(Names().empty());
}

TEST_F(AtomicFileTest, StaleTemporariesOfAKilledSaveAreRemovedOthersStay) {
  Write("settings.conf", "kept");
  Write("settings.conf.tmp-a1B2c3", "a save killed before its rename");
  Write("settings.conf.tmp-zzzzzz", "another one");
  Write("settings.conf.tmp-short", "not a name the saves make");
  Write("Events.dat.tmp-a1B2c3", "another file's");
  // A save in progress holds its lock.
  Write("settings.conf.tmp-INWORK", "being written");
  const int busy = ::open(Path("settings.conf.tmp-INWORK").c_str(), O_RDONLY);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(0, ::flock(busy, LOCK_EX));

  EXPECT_EQ(2, RemoveStaleTemporaries(Path("settings.conf")));
  EXPECT_EQ((std::set<std::string>{"settings.conf", "settings.conf.tmp-short",
                                   "Events.dat.tmp-a1B2c3",
                                   "settings.conf.tmp-INWORK"}),
            Names());
  ::close(busy);
  EXPECT_EQ(1, RemoveStaleTemporaries(Path("settings.conf")));
  EXPECT_EQ(0, RemoveStaleTemporaries(Path("missing-folder/settings.conf")));
}

TEST_F(AtomicFileTest, ReadRefusesAFifoWithoutWaitingForAWriter) {
  ASSERT_EQ(0, ::mkfifo(Path("fifo").c_str(), 0600));
  Result<std::string> read = ReadWholeFile(Path("fifo"), 1024, "kCannotRead");
  ASSERT_FALSE(read.IsOk());
  EXPECT_EQ("kCannotRead", read.Error().Key());
  EXPECT_EQ("not a regular file", read.Error().Insert(2));
  EXPECT_EQ("not a regular file",
            CheckFileTarget(Path("fifo"), "kCannotWrite").Insert(2));
  EXPECT_TRUE(CheckFileTarget(Path("new.wav"), "kCannotWrite").IsOk());
  Write("old.wav", "RIFF");
  EXPECT_TRUE(CheckFileTarget(Path("old.wav"), "kCannotWrite").IsOk());
  EXPECT_FALSE(CheckFileTarget(folder_, "kCannotWrite").IsOk());
}

TEST_F(AtomicFileTest, ASaveLeavesNoTemporaryBehind) {
  ASSERT_TRUE(SaveFileAtomically(Path("settings.conf"), "one", "k").IsOk());
  ASSERT_TRUE(SaveFileAtomically(Path("settings.conf"), "two", "k").IsOk());
  EXPECT_EQ((std::set<std::string>{"settings.conf"}), Names());
  struct stat info {};
  ASSERT_EQ(0, ::stat(Path("settings.conf").c_str(), &info));
  EXPECT_EQ(0600u, info.st_mode & 0777);
}

}  // namespace
}  // namespace bw
