#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/ActivityLog.h"
#include "platform/TimeFormat.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/testing/LogRecorder.h"
#include "platform/testing/TimeZoneOverride.h"

namespace bw {

namespace {

class ActivityLogTest : public ::testing::Test {
 protected:
  TimeZoneOverride utc_{"UTC0"};
};

TEST_F(ActivityLogTest, EntriesBeforeAViewExistAreDropped) {
  VirtualTimeLoop loop;
  ActivityLog log(loop);
  log.LogInfo("kCwModuleConfigured");
  LogRecorder view(log);
  log.LogInfo("kApplicationStarted");
  ASSERT_EQ(view.Entries().size(), 1u);
  EXPECT_EQ(view.Entries()[0].message, "Application started");
  EXPECT_EQ(view.Entries()[0].id, 1u);
}

TEST_F(ActivityLogTest, SeveritiesInsertsAndTheEntryTime) {
  // 2002-12-07 15:05:00 UTC, and a morning time for the leading zeros.
  VirtualTimeLoop loop(1039273500);
  ActivityLog log(loop);
  LogRecorder view(log);
  log.LogError("kCannotStartOutputMixer", "busy");
  log.LogWarning("kCannotStartInputMonitor");  // "%1" with no insert
  log.Log(Severity::kError, Status::Failure("kCannotStartOutputMixer", "x"));
  ASSERT_EQ(view.Entries().size(), 3u);
  EXPECT_EQ(view.Entries()[0].severity, Severity::kError);
  EXPECT_EQ(view.Entries()[0].message,
            "Cannot start output audio mixer (busy)");
  EXPECT_EQ(view.Entries()[0].time_text, "3:05 PM 12/7/02");
  EXPECT_EQ(view.Entries()[1].severity, Severity::kWarning);
  EXPECT_EQ(view.Entries()[1].message, "Cannot start input audio monitor ()");
  EXPECT_EQ(view.Entries()[2].message, "Cannot start output audio mixer (x)");
  EXPECT_EQ(FormatLocalTime(ActivityLog::kTimeFormat, 1041404520),
            "7:02 AM 1/1/03");
}

TEST_F(ActivityLogTest, EntriesSinceGivesTheNewerOnes) {
  VirtualTimeLoop loop;
  ActivityLog log(loop);
  LogRecorder view(log);
  for (const char* text : {"a", "b", "c"})
    log.AddEntry(Severity::kInformation, text);
  const auto since = log.EntriesSince(1);
  ASSERT_EQ(since.size(), 2u);
  EXPECT_EQ(since[0].message, "b");
  EXPECT_EQ(since[1].id, 3u);
  EXPECT_TRUE(log.EntriesSince(3).empty());
  EXPECT_EQ(log.EntriesSince(0).size(), 3u);
}

TEST_F(ActivityLogTest, HashKeepsLiteralPercents) {
  std::tm tm{};
  tm.tm_hour = 9;
  tm.tm_min = 7;
  tm.tm_mon = 0;
  tm.tm_mday = 5;
  tm.tm_year = 124;
  // "%%" has to be consumed as a pair first; otherwise the "%#d" that begins at its second percent
  // would turn into 5.
  EXPECT_EQ(FormatTm("%H:%M %#d %%#d", tm), "09:07 5 %#d");
}

}  // namespace

}  // namespace bw
