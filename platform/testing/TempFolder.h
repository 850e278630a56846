// TempFolder: a fresh folder under $TMPDIR (or /tmp) for one test, removed
// with everything in it when the object goes. Each one has a name of its
// own, so tests running in parallel never share a folder.
//
// A folder that cannot be made is a test failure (ADD_FAILURE); path()
// is then empty.
#pragma once

#include <string>
#include <string_view>

namespace bw {

class TempFolder {
 public:
  // `tag` goes into the folder's name ("bw-<tag>-XXXXXX"), for whoever
  // finds one left behind by a crashed test.
  explicit TempFolder(std::string_view tag = "test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the folder (nothing is created).
  std::string File(std::string_view name) const;
  // Names in the folder, to see that no temporary file stayed behind.
  int EntryCount() const;

  // Replaces the file at `path` with `bytes`, making its folders first.
  static void Write(const std::string& path, std::string_view bytes);
  // The whole file; empty when it cannot be read.
  static std::string Read(const std::string& path);
  static bool Exists(const std::string& path);
  // The permission bits (07777) of `path`; 0 when it does not exist.
  static unsigned Mode(const std::string& path);

 private:
  std::string path_;
};

}  // namespace bw
