// EventArchive: the byte encoding of event records (the event file and the
// clipboard record). Integers are little-endian; a text is a length prefix
// and that many bytes, without terminator or conversion. The prefix is one
// byte for lengths below 255; else 0xFF and a 16-bit length below 0xFFFE;
// else 0xFF, 0xFFFF and a 32-bit length.
//
// ArchiveWriter appends to a byte string it owns. ArchiveReader reads from
// bytes that the caller keeps alive for the reader's lifetime; a read past
// the end fails, leaves the target as it was, and every later read fails
// too. The reader never allocates more than the bytes it holds.
//
// Threads: none; an archive is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace bw {

class ArchiveWriter {
 public:
  void WriteU32(uint32_t value);
  void WriteI32(int32_t value) { WriteU32(static_cast<uint32_t>(value)); }
  void WriteBytes(const uint8_t* data, size_t size);
  void WriteText(std::string_view text);

  const std::string& Bytes() const { return bytes_; }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class ArchiveReader {
 public:
  explicit ArchiveReader(std::string_view bytes) : bytes_(bytes) {}

  // Each returns false, and leaves its target unchanged, when the bytes
  // end first.
  bool ReadU32(uint32_t& value);
  bool ReadI32(int32_t& value);
  bool ReadBytes(uint8_t* data, size_t size);
  bool ReadText(std::string& text);

  size_t Offset() const { return offset_; }
  bool AtEnd() const { return offset_ == bytes_.size(); }
  bool Failed() const { return failed_; }

 private:
  bool Need(size_t size);

  std::string_view bytes_;
  size_t offset_ = 0;
  bool failed_ = false;
};

}  // namespace bw
