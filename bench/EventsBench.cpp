// Scheduled events: the cost of the next-run walk (typical and at its
// 10000-pass limit) and of the list queries the runner makes every 5 s,
// over 10,000 events. Local time is America/New_York, a zone with
// daylight-saving changes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "events/CEvent.h"
#include "events/EventFile.h"
#include "events/EventList.h"
#include "events/LocalCalendar.h"
#include "events/Recurrence.h"

namespace bw {

namespace {

void UseNewYorkTime() {
  static const bool done = [] {
    setenv("TZ", "America/New_York", 1);
    tzset();
    return true;
  }();
  (void)done;
}

std::time_t At(int year, int month, int day, int hour = 0, int minute = 0) {
  return *MakeLocalTime({year, month, day}, {hour, minute, 0});
}

CEvent Daily(std::time_t start_date, int hour) {
  CEvent e;
  e.ApplyDefaults(At(2024, 1, 1, hour));
  e.StartDate = static_cast<EventTime>(start_date);
  return e;
}

const std::time_t kNow = At(2024, 6, 12, 9, 30);

// A daily event whose start date lies 34 years back and that never ran:
// the walk gives up after 10000 passes.
void BM_ComputeNextRunDailyLimit(benchmark::State& state) {
  UseNewYorkTime();
  CEvent e = Daily(At(1990, 1, 1), 8);
  for (auto _ : state) benchmark::DoNotOptimize(e.ComputeNextRun(kNow));
}
BENCHMARK(BM_ComputeNextRunDailyLimit)->Unit(benchmark::kMillisecond);

// Weekly on Monday from 1902, seen from 2100: 10000 weekly passes.
void BM_ComputeNextRunWeeklyLimit(benchmark::State& state) {
  UseNewYorkTime();
  CEvent e = Daily(At(1902, 1, 6), 8);
  e.ScheduleKind = kWeekly;
  e.Weekdays = {1, 0, 0, 0, 0, 0, 0};
  const std::time_t now = At(2100, 1, 1);
  for (auto _ : state) benchmark::DoNotOptimize(e.ComputeNextRun(now));
}
BENCHMARK(BM_ComputeNextRunWeeklyLimit)->Unit(benchmark::kMillisecond);

// Every minute from 00:00, last run at midnight, now late in the evening:
// the longest walk within one day (about 1400 passes).
void BM_ComputeNextRunMinuteRepeats(benchmark::State& state) {
  UseNewYorkTime();
  CEvent e = Daily(At(2024, 1, 1), 0);
  e.RepeatEnabled = 1;
  e.RepeatInterval = 1;
  e.RepeatUnit = 0;
  e.LastRun = static_cast<EventTime>(At(2024, 6, 12, 0, 0));
  const std::time_t now = At(2024, 6, 12, 23, 58);
  for (auto _ : state) benchmark::DoNotOptimize(e.ComputeNextRun(now));
}
BENCHMARK(BM_ComputeNextRunMinuteRepeats)->Unit(benchmark::kMicrosecond);

// The everyday case: a daily event that ran yesterday.
void BM_ComputeNextRunAfterARun(benchmark::State& state) {
  UseNewYorkTime();
  CEvent e = Daily(At(2024, 1, 1), 8);
  e.LastRun = static_cast<EventTime>(At(2024, 6, 11, 8, 0));
  for (auto _ : state) benchmark::DoNotOptimize(e.ComputeNextRun(kNow));
}
BENCHMARK(BM_ComputeNextRunAfterARun)->Unit(benchmark::kMicrosecond);

// A list of `count` daily events at times spread over the day, each of
// which ran yesterday.
EventList& ListOf(int count, const std::string& data_folder = {}) {
  static std::map<std::pair<int, std::string>, std::unique_ptr<EventList>>
      lists;
  auto& list = lists[{count, data_folder}];
  if (!list) {
    UseNewYorkTime();
    list = std::make_unique<EventList>(
        EventListOptions{data_folder, false, [] { return kNow; }});
    for (int i = 0; i < count; ++i) {
      auto e = std::make_unique<CEvent>(Daily(At(2024, 1, 1), 0));
      e->Name = "Event " + std::to_string(i);
      e->StartTime =
          static_cast<EventTime>(At(2024, 1, 1) + (i * 7919) % 86400);
      e->LastRun = static_cast<EventTime>(At(2024, 6, 11, 0, 0));
      list->AddEvent(std::move(e));
    }
  }
  return *list;
}

void BM_GetNextDueEvent(benchmark::State& state) {
  EventList& list = ListOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(list.GetNextDueEvent());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GetNextDueEvent)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FindEventByName(benchmark::State& state) {
  EventList& list = ListOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.FindEventByName("EVENT 9999"));
  }
}
BENCHMARK(BM_FindEventByName)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The runner's refresh after a run, with the file saved only if a stored
// field changed (here none did, so it is compared, not written).
void BM_RefreshRunTimes(benchmark::State& state) {
  const std::string folder =
      std::filesystem::temp_directory_path() / "bw-events-bench";
  std::filesystem::create_directories(folder);
  EventList& list = ListOf(static_cast<int>(state.range(0)), folder);
  (void)list.SaveEvents(list.EventFile());
  for (auto _ : state) list.RefreshRunTimes(state.range(1) != 0);
}
BENCHMARK(BM_RefreshRunTimes)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// Start-up: read, parse and compute the next run of 10,000 events.
void BM_LoadEvents(benchmark::State& state) {
  const std::string folder =
      std::filesystem::temp_directory_path() / "bw-events-bench";
  std::filesystem::create_directories(folder);
  EventList& source = ListOf(static_cast<int>(state.range(0)), folder);
  const std::string path = folder + "/Load.dat";
  (void)source.SaveEvents(path);
  EventList list(EventListOptions{{}, false, [] { return kNow; }});
  for (auto _ : state) benchmark::DoNotOptimize(list.LoadEvents(path));
  state.counters["bytes"] =
      static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_LoadEvents)->Arg(10000)->Unit(benchmark::kMillisecond);

// One atomic save of 10,000 events (temporary file, fsync, rename): what
// every change costs. Depends on the disk.
void BM_SaveEvents(benchmark::State& state) {
  const std::string folder =
      std::filesystem::temp_directory_path() / "bw-events-bench";
  std::filesystem::create_directories(folder);
  EventList& list = ListOf(static_cast<int>(state.range(0)), folder);
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.SaveEvents(folder + "/Save.dat"));
  }
}
BENCHMARK(BM_SaveEvents)->Arg(10000)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace bw

using namespace bw;

BENCHMARK_MAIN();
