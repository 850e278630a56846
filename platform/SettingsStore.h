// SettingsStore: the per-user store of named values that the station's
// settings live in, one key of it at a time. A key is a folder under the
// config folder (key path "Quillmoor\\Tarnhollow" is the folder
// <config>/Quillmoor/Tarnhollow) holding the text file "settings.conf":
// named values of the key itself, then its subkeys ("DTMF", "Signals",
// "Ports"), each with named values of its own.
//
// The file is meant to be read and edited by hand:
//
//   ConfigVer = 2
//   Callsign = "N0CALL"
//   WebPassword = protected "bm9uY2UgYW5kIGNpcGhlcnRleHQ="
//   [Signals]
//   Autopatch Ring = "/usr/share/tarnhollow/Sounds/ringin.wav"
//
// A value is a whole number written bare (42, -1, 0x1F), or a text in
// double quotes (escapes \\ \" \n \r \t and \xHH; any byte round-trips),
// or a protected text: "protected" before a quoted text marks data that
// the owner has sealed (the store does no cryptography). A bare value that
// is not a number is taken as text. Names with characters that would be
// ambiguous are written in double quotes too. Names are case-sensitive.
// Lines starting with "#" or ";" are comments; Save does not keep them.
//
// A damaged file never stops a load: a line that cannot be read (binary
// junk, an unterminated quote, a line cut short) is skipped and Damaged()
// tells so; values after an unreadable subkey header are skipped too.
// Save writes the whole key atomically (a temporary file in the same
// folder, fsync, rename), mode 0600, folders 0700.
//
// Threads: one thread at a time. Files are read only by Load and
// KeepBackup, written only by Save, KeepBackup and Delete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/SettingsFileFormat.h"
#include "platform/Status.h"

namespace bw {

class SettingsStore {
 public:
  static constexpr std::string_view kFileName = "settings.conf";
  static constexpr std::string_view kBackupSuffix = ".damaged";
  // A file longer than this is read only up to here (and counts as damaged).
  static constexpr size_t kMaxFileBytes = 1 << 20;
  // The most of a damaged file that its backup keeps where the folder's
  // file system has no hard links (elsewhere the backup keeps any size).
  static constexpr size_t kMaxBackupBytes = 64 << 20;

  // The folder of the key `path` (components separated by backslashes)
  // under `config_folder`; "" when `config_folder` is "" or a component is
  // empty, "." or "..", or holds a slash or a control character.
  static std::string KeyFolder(const std::string& config_folder,
                               std::string_view path);

  // A number as a dword reads it: decimal -2147483648..4294967295 (negative
  // numbers as their two's complement) or hexadecimal 0x0..0xFFFFFFFF.
  static std::optional<uint32_t> ParseDword(std::string_view text);

  // Writes `bytes` as the file `path`: a temporary file in the same folder,
  // mode 0600, fsync, then rename over `path`. With `exclusive` an existing
  // `path` is kept and the result is kFileExists (%1 `path`). Failure:
  // kSettingsCannotWrite (%1 `path`, %2 the system's text); `path` is then
  // as it was and no temporary file is left.
  static Status WriteFileAtomically(const std::string& path,
                                    std::string_view bytes,
                                    bool exclusive = false);

  // A store of the key in `folder` (from KeyFolder); empty until Load.
  explicit SettingsStore(std::string folder);

  // Reads the key's file. Failures: kSettingsNotFound (no file; %1 the
  // file), kSettingsCannotRead (%1 the file, %2 the system's text). On
  // failure the store is empty.
  Status Load();

  // Writes every value to the key's file, creating the folders first.
  // Failure: kCannotCreateFolder or kSettingsCannotWrite (%1 the file, %2
  // the system's text); the file on disk is then as it was.
  Status Save() const;

  // Keeps a copy of the key's file as it is now on disk beside it, as
  // BackupPath() (replacing an older copy), whatever its size (see
  // KeepCopyOf), mode 0600.
  // Failure: kSettingsCannotWrite (%1 the copy, %2 the system's text).
  Status KeepBackup() const;

  // Removes the key's file, its backup copy and, when nothing else is left
  // in it, the key's folder. A file that is not there is fine. Failure:
  // kSettingsCannotDelete (%1 the file, %2 the system's text).
  Status Delete() const;

  // Whether Load skipped anything it could not read.
  bool Damaged() const { return damaged_; }
  const std::string& Folder() const { return folder_; }
  std::string FilePath() const;
  std::string BackupPath() const;

  // The value `name` of `subkey` ("" = the key itself), or nullptr. The
  // pointer lives until the next change of the store.
  const StoredValue* Find(std::string_view subkey, std::string_view name) const;
  // The values of `subkey` in stored order; empty when there is no such
  // subkey.
  const StoredValues& Values(std::string_view subkey) const;
  bool HasSubkey(std::string_view subkey) const;

  // Create `subkey` (an existing one is kept).
  void CreateSubkey(std::string_view subkey);
  // Set a value: a value of that name is replaced where it stands, a new
  // one goes at the end of its subkey (created when missing).
  void SetDword(std::string_view subkey, std::string_view name, uint32_t value);
  void SetText(std::string_view subkey, std::string_view name,
               std::string text);
  void SetProtected(std::string_view subkey, std::string_view name,
                    std::string sealed);
  void Set(std::string_view subkey, std::string_view name, StoredValue value);

 private:
  using Subkey = SettingsSubkey;
  Subkey* FindSubkey(std::string_view name);
  const Subkey* FindSubkey(std::string_view name) const;

  std::string folder_;
  std::vector<Subkey> subkeys_;  // [0] is the key itself, named ""
  bool damaged_ = false;
};

}  // namespace bw
