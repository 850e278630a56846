#include "platform/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/RegularFile.h"

namespace bw {

namespace {

std::string SystemText(int error) { return std::strerror(error); }

// Each part must name one folder below the last. Refusing "/", "." and ".." means that a path such
// as a\..\b gives no folder at all instead of one somewhere else.
bool IsSafeComponent(std::string_view part) {
  if (part.empty() || part == "." || part == "..") return false;
  for (unsigned char c : part) {
    if (c == '/' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// Reads at most `limit` + 1 bytes, so the caller can tell an overlong file.
Status ReadFile(const std::string& path, size_t limit, std::string& out) {
  int error = 0;
  const int fd = OpenRegularForReading(path, error);
  if (fd < 0) {
    if (error == ENOENT || error == ENOTDIR)
      return Status::Failure("kSettingsNotFound", path);
    return Status::Failure(
        "kSettingsCannotRead", path,
        error == EINVAL ? "not a regular file" : SystemText(error));
  }
  out.clear();
  char buffer[16384];
  while (out.size() <= limit) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return Status::Failure("kSettingsCannotRead", path, SystemText(error));
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return Status::Ok();
}

}  // namespace

std::string SettingsStore::KeyFolder(const std::string& config_folder,
                                     std::string_view path) {
  if (config_folder.empty()) return {};
  std::string folder = config_folder == "/" ? "" : config_folder;
  for (size_t start = 0;;) {
    const size_t end = path.find('\\', start);
    const std::string_view part = path.substr(start, end - start);
    if (!IsSafeComponent(part)) return {};
    folder += '/';
    folder += part;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return folder;
}

std::optional<uint32_t> SettingsStore::ParseDword(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  int base = 10;
  if (!negative && text.size() > 2 && text[0] == '0' &&
      (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty() || text.front() == '+' || text.front() == '-')
    return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  if (negative) {
    if (value > 0x80000000u) return std::nullopt;
    return static_cast<uint32_t>(0u - static_cast<uint32_t>(value));
  }
  if (value > 0xffffffffu) return std::nullopt;
  return static_cast<uint32_t>(value);
}

Status SettingsStore::WriteFileAtomically(const std::string& path,
                                          std::string_view bytes,
                                          bool exclusive) {
  return SaveFileAtomically(path, bytes, "kSettingsCannotWrite", exclusive);
}

SettingsStore::SettingsStore(std::string folder) : folder_(std::move(folder)) {
  subkeys_.push_back(Subkey{});
}

std::string SettingsStore::FilePath() const {
  return folder_ + "/" + std::string(kFileName);
}

std::string SettingsStore::BackupPath() const {
  return FilePath() + std::string(kBackupSuffix);
}

Status SettingsStore::Load() {
  // Emptied before anything can fail, so a failed Load leaves no values from an earlier one.
  subkeys_.assign(1, Subkey{});
  damaged_ = false;
  if (folder_.empty()) return Status::Failure("kSettingsNotFound", FilePath());
  std::string text;
  Status read = ReadFile(FilePath(), kMaxFileBytes, text);
  if (!read.IsOk()) return read;
  // The part within the limit is still used. The cut may fall inside a line, so the result counts
  // as damaged even if all of it parses.
  if (text.size() > kMaxFileBytes) {
    text.resize(kMaxFileBytes);
    damaged_ = true;
  }
  ParsedSettings parsed = ParseSettingsFile(text);
  damaged_ = damaged_ || parsed.damaged;
  subkeys_ = std::move(parsed.subkeys);
  return Status::Ok();
}

Status SettingsStore::Save() const {
  if (folder_.empty())
    return Status::Failure("kSettingsCannotWrite", FilePath(),
                           SystemText(ENOENT));
  Status folder = CreateFolderPath(folder_);
  if (!folder.IsOk()) return folder;
  return WriteFileAtomically(FilePath(), RenderSettingsFile(subkeys_));
}

Status SettingsStore::KeepBackup() const {
  // The backup keeps the damaged file whole, however long it grew.
  return KeepCopyOf(FilePath(), BackupPath(), kMaxBackupBytes,
                    "kSettingsCannotWrite");
}

// Stops at the first file that cannot be removed, so the backup stays if the settings file does.
// Missing files are fine, and the values in memory are left alone.
Status SettingsStore::Delete() const {
  for (const std::string& path : {FilePath(), BackupPath()}) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      return Status::Failure("kSettingsCannotDelete", path, SystemText(errno));
    }
  }
  ::rmdir(folder_.c_str());  // only when empty: other files of the key stay
  return Status::Ok();
}

// The pointer leads into the subkey list and may dangle once a subkey is added or Load runs.
SettingsStore::Subkey* SettingsStore::FindSubkey(std::string_view name) {
  for (Subkey& subkey : subkeys_) {
    if (subkey.name == name) return &subkey;
  }
  return nullptr;
}

const SettingsStore::Subkey* SettingsStore::FindSubkey(
    std::string_view name) const {
  for (const Subkey& subkey : subkeys_) {
    if (subkey.name == name) return &subkey;
  }
  return nullptr;
}

const StoredValue* SettingsStore::Find(std::string_view subkey,
                                       std::string_view name) const {
  const Subkey* key = FindSubkey(subkey);
  if (!key) return nullptr;
  for (const auto& [value_name, value] : key->values) {
    if (value_name == name) return &value;
  }
  return nullptr;
}

const StoredValues& SettingsStore::Values(std::string_view subkey) const {
  // Static, because the function returns a reference that must outlive the call. A missing subkey
  // therefore looks like an empty one here; HasSubkey tells them apart.
  static const StoredValues kNone;
  const Subkey* key = FindSubkey(subkey);
  return key ? key->values : kNone;
}

bool SettingsStore::HasSubkey(std::string_view subkey) const {
  return FindSubkey(subkey) != nullptr;
}

void SettingsStore::CreateSubkey(std::string_view subkey) {
  if (!FindSubkey(subkey)) subkeys_.push_back(Subkey{std::string(subkey), {}});
}

void SettingsStore::Set(std::string_view subkey, std::string_view name,
                        StoredValue value) {
  CreateSubkey(subkey);
  Subkey* key = FindSubkey(subkey);
  for (auto& [value_name, stored] : key->values) {
    if (value_name == name) {
      stored = std::move(value);
      return;
    }
  }
  key->values.emplace_back(std::string(name), std::move(value));
}

void SettingsStore::SetDword(std::string_view subkey, std::string_view name,
                             uint32_t value) {
  Set(subkey, name,
      StoredValue{ValueKind::kDword,
                  std::to_string(static_cast<int32_t>(value))});
}

void SettingsStore::SetText(std::string_view subkey, std::string_view name,
                            std::string text) {
  Set(subkey, name, StoredValue{ValueKind::kText, std::move(text)});
}

// Takes text that is already sealed; nothing is encrypted here.
void SettingsStore::SetProtected(std::string_view subkey, std::string_view name,
                                 std::string sealed) {
  Set(subkey, name, StoredValue{ValueKind::kProtected, std::move(sealed)});
}

}  // namespace bw
