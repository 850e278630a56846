// SettingsScratch: for tests of the settings and folders, a temporary
// folder with a home, a config and a data folder of its own (nothing is
// created until a test writes there), removed again at the end.
#pragma once

#include <string>

#include "platform/Folders.h"
#include "platform/testing/TempFolder.h"

namespace bw {

class SettingsScratch {
 public:
  SettingsScratch() : root_("settings") {}

  const std::string& Root() const { return root_.path(); }
  std::string Home() const { return Root() + "/home"; }
  std::string Config() const { return Root() + "/config"; }
  std::string Data() const { return Root() + "/data"; }
  std::string Program() const { return Root() + "/bin"; }
  // The key folder and file of "Quillmoor\\Tarnhollow" under Config().
  std::string KeyFolder() const { return Config() + "/Quillmoor/Tarnhollow"; }
  std::string SettingsFile() const { return KeyFolder() + "/settings.conf"; }

  Environment Env() const {
    return {{"HOME", Home()},
            {"XDG_CONFIG_HOME", Config()},
            {"XDG_DATA_HOME", Data()}};
  }
  Folders MakeFolders() const { return Folders(Env(), Program()); }

  static void Write(const std::string& path, const std::string& bytes) {
    TempFolder::Write(path, bytes);
  }
  static std::string Read(const std::string& path) {
    return TempFolder::Read(path);
  }
  static bool Exists(const std::string& path) {
    return TempFolder::Exists(path);
  }
  static unsigned Mode(const std::string& path) {
    return TempFolder::Mode(path);
  }

 private:
  TempFolder root_;
};

}  // namespace bw
