#include "audio/WavRecorder.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/RegularFile.h"

namespace bw {

namespace {

// Low byte first; the pointer is taken by reference, so consecutive calls lay fields end to end.
void Put16(std::byte*& p, uint16_t v) {
  for (int i = 0; i < 2; ++i) *p++ = static_cast<std::byte>(v >> (8 * i));
}
void Put32(std::byte*& p, uint32_t v) {
  for (int i = 0; i < 4; ++i) *p++ = static_cast<std::byte>(v >> (8 * i));
}
void PutTag(std::byte*& p, const char* tag) {
  std::memcpy(p, tag, 4);
  p += 4;
}

// 12 bytes of RIFF header, 8 + 18 of format chunk and 4 of "data" tag; it must move with the
// layout in Start.
constexpr long kDataSizeOffset = 42;
constexpr uint32_t kHeaderBytes = 46;

}  // namespace

int64_t WavRecorder::FreeSpace(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  struct statvfs vfs;
  if (statvfs(folder.c_str(), &vfs) != 0) return -1;
  return static_cast<int64_t>(static_cast<uint64_t>(vfs.f_bavail) *
                              vfs.f_frsize);
}

Status WavRecorder::Start(const std::string& path, int sample_rate) {
  Stop();
  const int64_t free = probe_(path);
  if (free >= 0 && static_cast<uint64_t>(free) < kMinFreeBytes) {
    return Status::Failure("kRecordingNoSpace", path);
  }
  Status target = CheckFileTarget(path, "kCannotWriteSoundFile");
  if (!target.IsOk()) return target;
  // A FIFO or a device would block the open, or take no seek to the sizes.
  if (Status target = CheckFileTarget(path, "kCannotWriteSoundFile");
      !target.IsOk()) {
    return target;
  }
  file_.reset(std::fopen(path.c_str(), "wb"));
  if (!file_)
    return Status::Failure("kCannotWriteSoundFile", path, std::strerror(errno));
  std::array<std::byte, kHeaderBytes> header{};
  std::byte* p = header.data();
  const uint32_t rate = static_cast<uint32_t>(sample_rate);
  PutTag(p, "RIFF");
  Put32(p, kHeaderBytes - 8);
  PutTag(p, "WAVE");
  PutTag(p, "fmt ");
  Put32(p, 18);
  Put16(p, 1);  // PCM
  Put16(p, 1);  // mono
  Put32(p, rate);
  Put32(p, 2 * rate);
  Put16(p, 2);
  Put16(p, 16);
  Put16(p, 0);  // no extra format bytes
  PutTag(p, "data");
  Put32(p, 0);
  std::fwrite(header.data(), 1, header.size(), file_.get());
  path_ = path;
  data_bytes_ = 0;
  return Status::Ok();
}

Status WavRecorder::Append(std::span<const int16_t> samples) {
  if (!file_) return Status::Ok();
  const uint64_t room = (max_data_bytes_ - data_bytes_) / 2;
  const bool fits = samples.size() <= room;
  if (!Write(fits ? samples : samples.first(static_cast<size_t>(room)))) {
    // A full disk: keep what is there, complete, and say so. The stream
    // took more than reached the disk: the header tells what is there.
    const std::string why = std::strerror(errno);
    struct stat info {};
    if (::fstat(::fileno(file_.get()), &info) == 0) {
      const uint64_t on_disk =
          info.st_size > kHeaderBytes
              ? static_cast<uint64_t>(info.st_size) - kHeaderBytes
              : 0;
      data_bytes_ = std::min(data_bytes_, on_disk & ~uint64_t{1});
    }
    const std::string path = path_;
    Stop();
    return Status::Failure("kCannotWriteSoundFile", path, why);
  }
  if (fits) return Status::Ok();
  const std::string path = path_;
  Stop();
  return Status::Failure("kRecordingFull", path);
}

bool WavRecorder::Write(std::span<const int16_t> samples) {
  // Little-endian on disk whatever the host.
  std::array<std::byte, 4096> out;
  size_t n = 0;
  const auto flush = [&] {
    const size_t written = std::fwrite(out.data(), 1, n, file_.get());
    data_bytes_ += written & ~size_t{1};  // whole samples only
    const bool ok = written == n;
    n = 0;
    return ok;
  };
  for (int16_t s : samples) {
    out[n++] = static_cast<std::byte>(static_cast<uint16_t>(s) & 0xFF);
    out[n++] = static_cast<std::byte>(static_cast<uint16_t>(s) >> 8);
    if (n == out.size() && !flush()) return false;
  }
  // The block reaches the file now, so that a full disk is found with it.
  return flush() && std::fflush(file_.get()) == 0;
}

void WavRecorder::Stop() {
  if (!file_) return;
  std::array<std::byte, 4> size;
  std::byte* p = size.data();
  // Both fit 32 bits: Append keeps data_bytes_ within the limit.
  Put32(p, static_cast<uint32_t>(data_bytes_));
  std::fseek(file_.get(), kDataSizeOffset, SEEK_SET);
  std::fwrite(size.data(), 1, 4, file_.get());
  p = size.data();
  Put32(p, static_cast<uint32_t>(data_bytes_ + kHeaderBytes - 8));
  std::fseek(file_.get(), 4, SEEK_SET);
  std::fwrite(size.data(), 1, 4, file_.get());
  file_.reset();
}

}  // namespace bw
