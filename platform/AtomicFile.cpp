#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/RegularFile.h"

namespace bw {

namespace {

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Closes the descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports whether the close succeeded.
  bool Close() {
    const int fd = fd_;
    // Cleared first, so the destructor does not close the same number again after it may have been
    // reused.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace

Status SaveFileAtomically(const std::string& path, std::string_view bytes,
                          const std::string& failure_key, bool exclusive) {
  std::string temp = path + ".tmp-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  Fd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    return Status::Failure(failure_key, path, std::strerror(errno));
  }
  temp.assign(name.data());
  // Held until the file is closed: RemoveStaleTemporaries tells a save in
  // progress from one that was killed by this lock.
  ::flock(fd.get(), LOCK_EX);

  auto fail = [&](int error) {
    ::unlink(temp.c_str());
    return Status::Failure(failure_key, path, std::strerror(error));
  };
  if (!WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) return fail(errno);
  if (!fd.Close()) return fail(errno);
  if (exclusive) {
    const int linked = ::link(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
    ::unlink(temp.c_str());
    if (linked == EEXIST) return Status::Failure("kFileExists", path);
    if (linked)
      return Status::Failure(failure_key, path, std::strerror(linked));
  } else if (::rename(temp.c_str(), path.c_str()) != 0) {
    return fail(errno);
  }

  // The rename itself is durable only once the folder is flushed; a
  // folder that cannot be opened or flushed still holds a complete file.
  Fd folder(::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return Status::Ok();
}

Result<std::string> ReadWholeFile(const std::string& path, size_t max_bytes,
                                  const std::string& failure_key) {
  auto fail = [&](const char* reason) {
    return Status::Failure(failure_key, path, reason);
  };
  int error = 0;
  Fd fd(OpenRegularForReading(path, error));
  if (fd.get() < 0) {
    return fail(error == EINVAL ? "not a regular file" : std::strerror(error));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return fail(std::strerror(errno));
  if (static_cast<uint64_t>(info.st_size) > max_bytes) {
    return fail("file too large");
  }

  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(std::strerror(errno));
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<size_t>(n) > max_bytes) {
      return fail("file too large");
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

Status KeepCopyOf(const std::string& path, const std::string& copy,
                  size_t max_copy_bytes, const std::string& failure_key) {
  // A second name for the same file needs no reading, whatever its size;
  // the next save replaces `path` by a new file and the copy keeps the old.
  std::string temp = copy + ".tmp-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  Fd placeholder(::mkostemp(name.data(), O_CLOEXEC));
  if (placeholder.get() >= 0) {
    temp.assign(name.data());
    ::unlink(temp.c_str());
    if (::link(path.c_str(), temp.c_str()) == 0) {
      // One user's data, as every file these saves write (and the file
      // itself is 0600 again at its next save anyway).
      ::chmod(temp.c_str(), 0600);
      if (::rename(temp.c_str(), copy.c_str()) == 0) return Status::Ok();
      const int error = errno;
      ::unlink(temp.c_str());
      return Status::Failure(failure_key, copy, std::strerror(error));
    }
  }
  // A file system without hard links: a copy of what fits.
  Result<std::string> bytes = ReadWholeFile(path, max_copy_bytes, failure_key);
  if (!bytes.IsOk()) return bytes.Error();
  return SaveFileAtomically(copy, *bytes, failure_key);
}

int RemoveStaleTemporaries(const std::string& path) {
  const std::string folder = Folder(path);
  const size_t slash = path.rfind('/');
  const std::string prefix =
      (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()),
                                          ::closedir);
  if (!dir) return 0;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view entry_name(entry->d_name);
    // mkostemp's six characters after the prefix, nothing else.
    if (!entry_name.starts_with(prefix) ||
        entry_name.size() != prefix.size() + 6) {
      continue;
    }
    const std::string candidate = folder + "/" + std::string(entry_name);
    Fd fd(::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 ||
        !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
      continue;
    }
    // A writer still at work holds the lock; a killed one holds nothing.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) stale.push_back(candidate);
  }
  int removed = 0;
  for (const std::string& file : stale) {
    if (::unlink(file.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace bw
