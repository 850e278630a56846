#include <gtest/gtest.h>
#include <sys/stat.h>

#include "events/EventArchive.h"
#include "events/EventFile.h"
#include "platform/testing/TempFolder.h"

namespace bw {

namespace {

CEvent Named(const std::string& name) {
  CEvent e;
  e.ApplyDefaults(1'000'000'000);
  e.Name = name;
  // Derived from the name ("First" gives "*5"), so a test can tell that a loaded record was read
  // through to its trigger and belongs to its name.
  e.DtmfTrigger = "*" + std::to_string(name.size());
  return e;
}

std::string Record(const CEvent& e) {
  ArchiveWriter w;
  e.Serialize(w);
  return w.Take();
}

// The version-1 form of a record: no marker, no trailing texts.
std::string RecordV1(const CEvent& e) {
  // Removes the marker text (5 bytes) and the version (4).
  std::string r = Record(e);
  r.erase(0, 9);
  // Written only to measure how many bytes the three trailing texts take: for "*5" and two empty
  // texts that is 3 + 1 + 1 = 5.
  ArchiveWriter tail;
  tail.WriteText(e.DtmfTrigger);
  tail.WriteText(e.Reserved2);
  tail.WriteText(e.Reserved3);
  r.resize(r.size() - tail.Bytes().size());
  return r;
}

TEST(EventFileTest, EmptyFileIsAnEmptyList) {
  const EventFileContents contents = ParseEventFile("");
  EXPECT_TRUE(contents.events.empty());
  EXPECT_FALSE(contents.damaged);
  EXPECT_EQ(SerializeEventFile({}), "");
}

TEST(EventFileTest, RecordsFollowEachOtherInOrder) {
  // A name of 255 bytes needs the three-byte length prefix, so the second record also covers that
  // form.
  const CEvent a = Named("Morning"), b = Named(std::string(255, 'n'));
  const std::string bytes = SerializeEventFile({&a, &b});
  EXPECT_EQ(bytes, Record(a) + Record(b));
  const EventFileContents contents = ParseEventFile(bytes);
  ASSERT_EQ(contents.events.size(), 2u);
  EXPECT_FALSE(contents.damaged);
  EXPECT_EQ(contents.events[0]->Name, "Morning");
  EXPECT_EQ(contents.events[1]->Name, b.Name);
  EXPECT_EQ(
      SerializeEventFile({contents.events[0].get(), contents.events[1].get()}),
      bytes);
}

TEST(EventFileTest, VersionOneFileLoadsAndIsWrittenBackAsVersionTwo) {
  const CEvent a = Named("Old one"), b = Named("Old two");
  const EventFileContents contents = ParseEventFile(RecordV1(a) + RecordV1(b));
  ASSERT_EQ(contents.events.size(), 2u);
  EXPECT_FALSE(contents.damaged);
  EXPECT_EQ(contents.events[1]->Name, "Old two");
  EXPECT_EQ(contents.events[1]->DtmfTrigger, "");
  CEvent a2 = a, b2 = b;  // what a version-1 record holds, in version 2
  a2.DtmfTrigger.clear();
  b2.DtmfTrigger.clear();
  EXPECT_EQ(
      SerializeEventFile({contents.events[0].get(), contents.events[1].get()}),
      Record(a2) + Record(b2));
}

TEST(EventFileTest, EveryCutKeepsTheCompleteRecordsBeforeIt) {
  const CEvent a = Named("First"), b = Named("Second"), c = Named("Third");
  const std::string bytes = SerializeEventFile({&a, &b, &c});
  const size_t ends[] = {Record(a).size(), Record(a).size() + Record(b).size(),
                         bytes.size()};
  // Tries each length short of the full file, including those that fall exactly between two
  // records.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    const EventFileContents contents = ParseEventFile(bytes.substr(0, cut));
    size_t complete = 0;
    while (complete < 3 && ends[complete] <= cut) ++complete;
    ASSERT_EQ(contents.events.size(), complete);
    // A cut between records looks just like a shorter file that is whole, so no damage can be
    // reported there.
    const bool at_boundary =
        cut == 0 || (complete > 0 && ends[complete - 1] == cut);
    EXPECT_EQ(contents.damaged, !at_boundary);
    if (!at_boundary) {
      EXPECT_EQ(contents.damage_offset, complete ? ends[complete - 1] : 0);
    }
    if (complete > 0) {
      const CEvent& last = *contents.events[complete - 1];
      // The trigger lies near the end of the record, so this shows that the last kept event was
      // read that far.
      EXPECT_EQ(last.DtmfTrigger, "*" + std::to_string(last.Name.size()));
    }
  }
}

TEST(EventFileTest, EmptyNameEndsLoadingAtThatRecord) {
  const CEvent a = Named("Kept"), b = Named("Lost");
  // substr(5) drops the prefix and the four letters of "Lost"; the single zero byte in their place
  // makes the name empty while the rest of the record stays.
  const std::string bytes =
      RecordV1(a) + std::string("\x00", 1) + RecordV1(b).substr(5);
  const EventFileContents contents = ParseEventFile(bytes);
  ASSERT_EQ(contents.events.size(), 1u);
  EXPECT_EQ(contents.events[0]->Name, "Kept");
  EXPECT_TRUE(contents.damaged);
  EXPECT_EQ(contents.damage_offset, RecordV1(a).size());
}

TEST(EventFileTest, MissingFileAndFolderCannotBeOpened) {
  TempFolder folder;
  // The second path is the folder itself, which exists but cannot be read as a file.
  for (const std::string& path : {folder.File("Events.dat"), folder.path()}) {
    SCOPED_TRACE(path);
    Result<EventFileContents> read = ReadEventFile(path);
    ASSERT_FALSE(read.IsOk());
    EXPECT_EQ(read.Error().Key(), "kEventFileCannotOpen");
    EXPECT_EQ(read.Error().Insert(1), path);
  }
}

TEST(EventFileTest, WriteReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  TempFolder folder;
  const std::string path = EventFilePath(folder.path());
  EXPECT_EQ(path, folder.path() + "/Events.dat");
  // Longer than the new record, so leftover bytes would show if the file were overwritten in place
  // without being cut.
  TempFolder::Write(path, "old contents that are longer than the new ones");
  const CEvent a = Named("New");
  const std::string bytes = SerializeEventFile({&a});
  ASSERT_TRUE(WriteEventFile(path, bytes).IsOk());
  EXPECT_EQ(TempFolder::Read(path), bytes);
  EXPECT_EQ(folder.EntryCount(), 1);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The saved file is readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // An empty list must still replace the old records, leaving a file of zero bytes.
  ASSERT_TRUE(WriteEventFile(path, SerializeEventFile({})).IsOk());
  EXPECT_EQ(TempFolder::Read(path), "");
}

TEST(EventFileTest, FailedWriteKeepsTheOldFile) {
  TempFolder folder;
  // The parent folder does not exist, and saving does not create it.
  const Status missing_folder =
      WriteEventFile(folder.File("no/such/Events.dat"), "x");
  EXPECT_EQ(missing_folder.Key(), "kEventFileCannotSave");
  EXPECT_EQ(missing_folder.Insert(1), folder.File("no/such/Events.dat"));

  // A folder where the file should be: the rename fails, nothing is lost.
  const std::string path = folder.File("Events.dat");
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  TempFolder::Write(path + "/inside", "kept");
  EXPECT_EQ(WriteEventFile(path, "x").Key(), "kEventFileCannotSave");
  EXPECT_EQ(TempFolder::Read(path + "/inside"), "kept");
  // Only the folder in the way remains, so the failed save has removed its temporary file.
  EXPECT_EQ(folder.EntryCount(), 1);
}

}  // namespace

}  // namespace bw
