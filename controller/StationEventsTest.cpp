#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "audio/testing/SoundFiles.h"
#include "controller/StationEvents.h"
#include "controller/testing/RepeaterFixture.h"
#include "events/EventFile.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TimeZoneOverride.h"
#include "speech/SpeechClient.h"

namespace bw {

namespace {

class StationEventsTest : public RepeaterFixture {
 protected:
  // The controller with the events, touch-tone commands and the data
  // folder of this test plugged in.
  void MakeStation(const std::function<void(StationSettings&)>& more = {}) {
    Make([&](StationSettings& s) {
      s.DataFolder = data_.path();
      s.APLogFolder = data_.path();
      s.DTMF["RepeaterDisable"] = "0#";
      if (more) more(s);
    });
    station_ = std::make_unique<StationEvents>(StationEventsParts{
        loop_, log_, *settings_, *ctl_, &view_, announce_, speech_, mixer_});
  }
  // An event file of events named `names`, each run daily.
  static std::string EventFileOf(const std::vector<std::string>& names) {
    std::vector<std::unique_ptr<CEvent>> events;
    std::vector<const CEvent*> pointers;
    for (const std::string& name : names) {
      events.push_back(std::make_unique<CEvent>());
      events.back()->ApplyDefaults(1'700'000'000);
      events.back()->Name = name;
      pointers.push_back(events.back().get());
    }
    return SerializeEventFile(pointers);
  }
  std::string File() const { return data_.File("Events.dat"); }

  TimeZoneOverride utc_{"UTC0"};
  TempFolder data_{"station-events"};
  SpeechClient speech_{loop_, kRate, "/nonexistent/libparlerin.so"};
  std::unique_ptr<StationEvents> station_;  // before the controller dies
};

TEST_F(StationEventsTest, DamagedFileIsKeptAndItsGoodEventsLoaded) {
  const std::string good = EventFileOf({"Net", "Weather"});
  const std::string damaged = good + std::string("\x05\0\0\0Bro", 7);
  TempFolder::Write(File(), damaged);
  MakeStation();
  station_->Start();
  EXPECT_EQ(station_->Events().RowCount(), 3);  // "Add New Event" and two
  EXPECT_TRUE(
      kept_log_.Has(Severity::kWarning, "2 event(s) before the damage"));
  EXPECT_EQ(TempFolder::Read(File() + ".damaged"), damaged);
  station_->Stop();
  EXPECT_EQ(TempFolder::Read(File()), good);
}

TEST_F(StationEventsTest, FileThatCannotBeReadIsNeverReplaced) {
  TempFolder::Write(data_.File("Events.dat/inside"), "x");  // a folder
  MakeStation();
  station_->Start();
  EXPECT_TRUE(kept_log_.Has(Severity::kError, "Cannot open the event file"));
  station_->Events().AddEvent(std::make_unique<CEvent>());
  station_->Stop();
  EXPECT_EQ(TempFolder::Read(data_.File("Events.dat/inside")), "x");
}

TEST_F(StationEventsTest, FirstRunCreatesTheFileAtTheFirstRun) {
  MakeStation();
  station_->Start();
  station_->Stop();  // nothing to keep yet: no empty file
  EXPECT_FALSE(TempFolder::Exists(File()));
  station_->Start();
  EXPECT_FALSE(kept_log_.Has("event file"));  // none yet is no error
  auto event = std::make_unique<CEvent>();
  event->ApplyDefaults(loop_.Now());
  event->Name = "Net";
  event->EventType = kCwAnnouncement;
  station_->Events().AddEvent(std::move(event));
  // Remote command 105 from the web page, by name in any letter case.
  const std::string name = "NET";
  loop_.SendPayload(WM_REMOTE_COMMAND, 105, 0, name);
  // Saved at once: a station killed now still knows the run.
  Result<EventFileContents> saved = ReadEventFile(File());
  ASSERT_TRUE(saved.IsOk());
  ASSERT_EQ(saved->events.size(), 1u);
  EXPECT_NE(saved->events[0]->LastRun, 0);
}

TEST_F(StationEventsTest, AFailedSaveIsLoggedOnceUntilASaveWorksAgain) {
  MakeStation();
  station_->Start();
  const auto add = [this](const char* name) {
    auto event = std::make_unique<CEvent>();
    event->ApplyDefaults(loop_.Now());
    event->Name = name;
    station_->Events().AddEvent(std::move(event));
  };
  const auto failures = [this] {
    return kept_log_.Count(Severity::kError, "Cannot save the event file");
  };
  add("Net");
  ASSERT_TRUE(TempFolder::Exists(File()));
  std::filesystem::remove_all(data_.path());  // the folder is gone
  add("Weather");
  add("Bulletin");
  EXPECT_EQ(failures(), 1);
  std::filesystem::create_directories(data_.path());
  add("Swapnet");  // saved again
  EXPECT_EQ(failures(), 1);
  std::filesystem::remove_all(data_.path());
  add("Contest");
  EXPECT_EQ(failures(), 2);
  std::filesystem::create_directories(data_.path());
  station_->Stop();
}

TEST_F(StationEventsTest, KeyedSequenceDisablesTheTransmitterAtTheDrop) {
  MakeStation();
  station_->Start();
  Hear(5000, 500);  // carrier by VOX
  for (char key : {'0', '#'}) {
    loop_.Post(WM_DTMF_DIGIT, static_cast<unsigned char>(key), 0);
    Hear(5000, 200);
  }
  ASSERT_TRUE(St().keyed);
  Quiet(1000);  // the carrier drops: the sequence runs
  EXPECT_TRUE(kept_log_.Has("Received DTMF command: RepeaterDisable"));
  EXPECT_FALSE(St().transmitter_enabled);
  EXPECT_FALSE(ptt_.keyed);
  Quiet(10000);
  const size_t changes = ptt_.changes.size();
  Hear(5000, 3000);  // heard, but not repeated
  EXPECT_TRUE(St().carrier);
  EXPECT_FALSE(ptt_.keyed);
  EXPECT_EQ(ptt_.changes.size(), changes);
}

TEST_F(StationEventsTest, KeyedTriggerStartsItsEventWhateverTheActivity) {
  MakeStation([](StationSettings& s) { s.AnncEnabled = 0; });
  station_->Start();
  const std::string sound = data_.File("net.wav");
  ASSERT_TRUE(WriteMonoWav(sound, kRate, std::vector<int16_t>(kRate, 9000)));
  auto event = std::make_unique<CEvent>();
  event->ApplyDefaults(loop_.Now() + 3600);
  event->Name = "Net";
  event->Source = sound;
  event->DtmfTrigger = "12";
  station_->Events().AddEvent(std::move(event));
  Hear(5000, 300);
  for (char key : {'1', '2'}) {
    loop_.Post(WM_DTMF_DIGIT, static_cast<unsigned char>(key), 0);
    Hear(5000, 200);
  }
  Quiet(500);  // the drop: the trigger posts the run, the loop starts it
  EXPECT_TRUE(kept_log_.Has("Starting announcement \"Net\""));
  EXPECT_TRUE(St().channel_busy[kAnncChannel]);
  EXPECT_FALSE(kept_log_.Has("Ignoring"));
  Quiet(4000);
  EXPECT_TRUE(kept_log_.Has("Announcement complete"));
  EXPECT_FALSE(St().channel_busy[kAnncChannel]);
}

}  // namespace

}  // namespace bw
