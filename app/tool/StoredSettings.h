// The station's settings as a diagnostic reads them: the defaults, then
// what is stored, without writing anything (no backup of a damaged file,
// no data folder made); each warning printed as "tarnhollow-tool COMMAND:
// ...". `stored` tells whether a settings file was found and read.
#pragma once

#include <cstdio>
#include <vector>

#include "controller/StationSettings.h"
#include "resources/MessageTable.h"

namespace bw {

inline StationSettings StoredSettings(const char* command,
                                      bool* stored = nullptr) {
  StationSettings settings;
  settings.SetDefaults(StationSettings::Access::kReadOnly);
  std::vector<Status> warnings;
  const bool loaded = settings.LoadSettings(StationSettings::kPath, &warnings,
                                            StationSettings::Access::kReadOnly);
  for (const Status& w : warnings) {
    std::fprintf(stderr, "tarnhollow-tool %s: %s\n", command,
                 FormatMessage(w.Key(), w.Insert(1), w.Insert(2)).c_str());
  }
  if (stored) *stored = loaded || !warnings.empty();
  return settings;
}

}  // namespace bw
