// SettingsOwner: the one holder of the station's settings record while the
// station runs. Readers get the record read-only; every change goes through
// ChangeSettings, which marks the record changed, so that the end of the
// run saves it. Nobody has to remember the flag.
//
// Threads: main thread only, like every reader and writer of the record.
#pragma once

#include <string_view>
#include <utility>

#include "controller/StationSettings.h"
#include "platform/Status.h"

namespace bw {

class SettingsOwner {
 public:
  // Takes the record as loaded (SetDefaults, LoadSettings); its changed
  // flag is kept (a password found in clear text is to be sealed).
  explicit SettingsOwner(StationSettings record) : record_(std::move(record)) {}
  SettingsOwner(const SettingsOwner&) = delete;
  SettingsOwner& operator=(const SettingsOwner&) = delete;

  const StationSettings& Settings() const { return record_; }

  // Runs `change(StationSettings&)` on the record and marks it changed.
  // The change must not keep the reference beyond the call.
  template <typename Change>
  void ChangeSettings(Change&& change) {
    std::forward<Change>(change)(record_);
    record_.SettingsChanged = true;
  }

  bool Changed() const { return record_.SettingsChanged; }

  // Writes the record to `path` when it changed, and clears the flag once
  // written. Ok when there was nothing to write; otherwise why it failed
  // (the flag stays set).
  Status SaveIfChanged(std::string_view path);

 private:
  StationSettings record_;
};

}  // namespace bw
