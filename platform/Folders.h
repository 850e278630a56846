// Folders: where the station keeps its files, after the XDG base-directory
// and user-directory conventions.
//
//   data folder       $XDG_DATA_HOME/Quillmoor/Tarnhollow
//                     (base ~/.local/share when XDG_DATA_HOME is unset)
//   documents folder  XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs,
//                     else ~/Documents when it exists, else the home folder
//   config folder     $XDG_CONFIG_HOME (base ~/.config): the settings store
//   program folder    the folder of the running program file; its "Sounds"
//                     folder holds the default signal files
//
// Every path comes without a trailing slash, and "" when it cannot be found.
// An XDG variable that is empty or not an absolute path is ignored, as the
// XDG conventions say. The environment is passed in, so that tests and
// tools can point everything at a scratch folder.
//
// Threads: a Folders is an immutable value; any thread may use it.
#pragma once

#include <map>
#include <string>

#include "platform/Status.h"

namespace bw {

using Environment = std::map<std::string, std::string>;

// A copy of this process's environment.
Environment ProcessEnvironment();

// Creates `path` and any missing parents with mode 0700 (mkdir -p); folders
// that exist already are fine. On failure: kCannotCreateFolder, the folder
// as %1 and the system's text as %2.
Status CreateFolderPath(const std::string& path);

class Folders {
 public:
  Folders(Environment environment, std::string program_folder);

  // This process: its environment and the folder of /proc/self/exe.
  static Folders ForProcess();

  // The data folder, created step by step: the base (with any missing
  // parents), then "Quillmoor", then "Tarnhollow" (mode 0700, an existing
  // folder is fine; a folder that cannot be created is not an error, the
  // path is returned all the same). "" when there is neither XDG_DATA_HOME
  // nor HOME; then nothing is created.
  std::string EnsureDataFolder() const;
  // The same folder's path; nothing is created.
  std::string DataFolder() const;

  // The documents folder. Nothing is created.
  std::string DocumentsFolder() const;

  // The base under which the settings store keeps its keys. Not created.
  std::string ConfigFolder() const;

  const std::string& ProgramFolder() const { return program_folder_; }

 private:
  // The variable `name` when it is an absolute path, else "".
  std::string AbsoluteVariable(const std::string& name) const;
  std::string Home() const { return AbsoluteVariable("HOME"); }
  // XDG_DOCUMENTS_DIR from user-dirs.dirs, or "".
  std::string UserDirsDocuments() const;

  Environment environment_;
  std::string program_folder_;
};

}  // namespace bw
