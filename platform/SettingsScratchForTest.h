// For tests of the settings and folders: a fresh folder under /tmp with a
// home, a config and a data folder of its own, removed again at the end,
// and small file helpers.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Folders.h"

namespace bw {

class SettingsScratch {
 public:
  SettingsScratch() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "bw-settings-XXXXXX")
            .string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~SettingsScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  SettingsScratch(const SettingsScratch&) = delete;
  SettingsScratch& operator=(const SettingsScratch&) = delete;

  const std::string& Root() const { return root_; }
  std::string Home() const { return root_ + "/home"; }
  std::string Config() const { return root_ + "/config"; }
  std::string Data() const { return root_ + "/data"; }
  std::string Program() const { return root_ + "/bin"; }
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
    std::filesystem::create_directories(
        std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
  }
  static unsigned Mode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }

 private:
  std::string root_;
};

}  // namespace bw
