#include "platform/Folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>
#include <utility>

extern char** environ;

namespace bw {

namespace {

// "/a//" becomes "/a", while "/" stays, as it would otherwise turn into an empty path.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a folder counts as one.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The text inside the double quotes of a user-dirs.dirs value, with the
// shell's backslash escapes undone. False when the value is not quoted.
bool UnquoteShellValue(std::string_view value, std::string& out) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"')
    return false;
  value = value.substr(1, value.size() - 2);
  out.clear();
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      c = value[++i];
    } else if (c == '"') {
      return false;
    }
    out += c;
  }
  return true;
}

}  // namespace

Status CreateFolderPath(const std::string& path) {
  if (path.empty())
    return Status::Failure("kCannotCreateFolder", path, std::strerror(ENOENT));
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!IsFolder(part) && ::mkdir(part.c_str(), 0700) != 0 &&
        errno != EEXIST) {
      return Status::Failure("kCannotCreateFolder", part, std::strerror(errno));
    }
    if (slash == std::string::npos) break;
  }
  return IsFolder(path) ? Status::Ok()
                        : Status::Failure("kCannotCreateFolder", path,
                                          std::strerror(ENOTDIR));
}

Environment ProcessEnvironment() {
  Environment env;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    const size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    env.emplace(std::string(entry.substr(0, eq)),
                std::string(entry.substr(eq + 1)));
  }
  return env;
}

Folders::Folders(Environment environment, std::string program_folder)
    : environment_(std::move(environment)),
      program_folder_(WithoutTrailingSlash(std::move(program_folder))) {}

Folders Folders::ForProcess() {
  std::string program_folder;
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n > 0 && static_cast<size_t>(n) < sizeof buffer) {
    std::string exe(buffer, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    if (slash != std::string::npos)
      program_folder = exe.substr(0, slash == 0 ? 1 : slash);
  }
  return Folders(ProcessEnvironment(), std::move(program_folder));
}

std::string Folders::AbsoluteVariable(const std::string& name) const {
  auto it = environment_.find(name);
  if (it == environment_.end() || it->second.empty() ||
      it->second.front() != '/')
    return {};
  return WithoutTrailingSlash(it->second);
}

std::string Folders::DataFolder() const {
  std::string base = AbsoluteVariable("XDG_DATA_HOME");
  if (base.empty()) {
    const std::string home = Home();
    if (home.empty()) return {};
    base = (home == "/" ? "" : home) + "/.local/share";
  }
  return (base == "/" ? "" : base) + "/Quillmoor/Tarnhollow";
}

std::string Folders::EnsureDataFolder() const {
  const std::string folder = DataFolder();
  if (folder.empty()) return {};
  const std::string maker = folder.substr(0, folder.rfind('/'));
  const std::string base = maker.substr(0, maker.rfind('/'));
  // A folder that cannot be made is found by its users.
  (void)CreateFolderPath(base.empty() ? "/" : base);
  ::mkdir(maker.c_str(), 0700);
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

std::string Folders::ConfigFolder() const {
  std::string base = AbsoluteVariable("XDG_CONFIG_HOME");
  if (!base.empty()) return base;
  const std::string home = Home();
  if (home.empty()) return {};
  return (home == "/" ? "" : home) + "/.config";
}

std::string Folders::UserDirsDocuments() const {
  const std::string config = ConfigFolder();
  if (config.empty()) return {};
  std::ifstream in(config + "/user-dirs.dirs");
  std::string found;
  std::string line;
  constexpr std::string_view kName = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    std::string_view text(line);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
      text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
      text.remove_suffix(1);
    }
    if (!text.starts_with(kName)) continue;
    std::string value;
    if (!UnquoteShellValue(text.substr(kName.size()), value)) continue;
    // The conventions allow "$HOME/..." and absolute paths only.
    if (value == "$HOME" || value.starts_with("$HOME/")) {
      const std::string home = Home();
      if (home.empty()) continue;
      value = (home == "/" ? "" : home) + value.substr(5);
      if (value.empty()) value = "/";
    } else if (value.empty() || value.front() != '/') {
      continue;
    }
    found = WithoutTrailingSlash(
        value);  // the last assignment wins, as in the shell
  }
  return found;
}

std::string Folders::DocumentsFolder() const {
  std::string documents = UserDirsDocuments();
  // A configured folder is returned without a check that it exists; only the default below must
  // exist.
  if (!documents.empty()) return documents;
  const std::string home = Home();
  if (home.empty()) return {};
  documents = (home == "/" ? "" : home) + "/Documents";
  return IsFolder(documents) ? documents : home;
}

}  // namespace bw
