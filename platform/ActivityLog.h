// ActivityLog: the station's running log of what it does, in memory for
// the run.
//
// Entries are kept, with rising ids, only while a view is attached: early
// in start-up (no main window yet) an entry is dropped, as operators of the
// station are used to. Views (the desktop list, the terminal, the web page)
// are told of each new entry and can read "since id N" from here.
// Threads: main thread only. Logging never fails.
// Lifetime: `loop` (the clock) is borrowed and must outlive the log; an
// attached view must stay alive until it is detached.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"

namespace bw {

class MessageLoop;

enum class Severity { kInformation = 1, kWarning = 2, kError = 3 };

struct LogEntry {
  uint64_t id = 0;
  Severity severity = Severity::kInformation;
  std::time_t time = 0;
  std::string time_text;  // "%#I:%M %p %#m/%#d/%y", e.g. "3:05 PM 12/7/02"
  std::string message;
};

class LogView {
 public:
  virtual ~LogView() = default;
  virtual void AddEntry(const LogEntry& entry) = 0;
};

class ActivityLog {
 public:
  static constexpr std::string_view kTimeFormat = "%#I:%M %p %#m/%#d/%y";

  explicit ActivityLog(const MessageLoop& loop);
  ActivityLog(const ActivityLog&) = delete;
  ActivityLog& operator=(const ActivityLog&) = delete;

  // Attaches the view that shows entries, or detaches it with nullptr.
  void SetView(LogView* view) { view_ = view; }
  bool HasView() const { return view_ != nullptr; }

  // The message-table text of `key` with its inserts, at each severity.
  void LogInfo(std::string_view key, std::string_view insert1 = {},
               std::string_view insert2 = {});
  void LogWarning(std::string_view key, std::string_view insert1 = {},
                  std::string_view insert2 = {});
  void LogError(std::string_view key, std::string_view insert1 = {},
                std::string_view insert2 = {});
  // A failure's key and inserts, at the given severity.
  void Log(Severity severity, const Status& status);
  // A ready-made text (it may hold no inserts of its own).
  void AddEntry(Severity severity, std::string text);

  // Entries with an id greater than `id`, oldest first.
  std::vector<LogEntry> EntriesSince(uint64_t id) const;
  uint64_t LastId() const { return next_id_ - 1; }

 private:
  const MessageLoop& loop_;
  LogView* view_ = nullptr;
  std::vector<LogEntry> entries_;
  uint64_t next_id_ = 1;
};

}  // namespace bw
