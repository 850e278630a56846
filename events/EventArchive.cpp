#include "events/EventArchive.h"

#include <cstring>

namespace bw {

namespace {

// Going through unsigned char keeps bytes above 0x7F from being sign-extended, and loading
// bytewise works at any alignment and host byte order.
uint32_t LoadLe32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t{u[0]} | uint32_t{u[1]} << 8 | uint32_t{u[2]} << 16 |
         uint32_t{u[3]} << 24;
}

}  // namespace

void ArchiveWriter::WriteU32(uint32_t value) {
  const char le[4] = {static_cast<char>(value & 0xFF),
                      static_cast<char>((value >> 8) & 0xFF),
                      static_cast<char>((value >> 16) & 0xFF),
                      static_cast<char>((value >> 24) & 0xFF)};
  bytes_.append(le, sizeof le);
}

void ArchiveWriter::WriteBytes(const uint8_t* data, size_t size) {
  bytes_.append(reinterpret_cast<const char*>(data), size);
}

void ArchiveWriter::WriteText(std::string_view text) {
  const size_t length = text.size();
  // 0xFF as first byte announces a longer form, so 254 is the longest length that fits in one
  // byte.
  if (length < 0xFF) {
    bytes_.push_back(static_cast<char>(length));
  } else if (length < 0xFFFE) {
    bytes_.push_back(static_cast<char>(0xFF));
    bytes_.push_back(static_cast<char>(length & 0xFF));
    bytes_.push_back(static_cast<char>(length >> 8));
  } else {
    bytes_.append("\xFF\xFF\xFF", 3);
    WriteU32(static_cast<uint32_t>(length));
  }
  bytes_.append(text);
}

bool ArchiveReader::Need(size_t size) {
  // offset_ never passes the end, so the subtraction cannot wrap, however large `size` is.
  if (failed_ || bytes_.size() - offset_ < size) {
    failed_ = true;
    return false;
  }
  return true;
}

bool ArchiveReader::ReadU32(uint32_t& value) {
  if (!Need(4)) return false;
  value = LoadLe32(bytes_.data() + offset_);
  offset_ += 4;
  return true;
}

bool ArchiveReader::ReadI32(int32_t& value) {
  uint32_t raw = 0;
  if (!ReadU32(raw)) return false;
  value = static_cast<int32_t>(raw);
  return true;
}

bool ArchiveReader::ReadBytes(uint8_t* data, size_t size) {
  if (!Need(size)) return false;
  std::memcpy(data, bytes_.data() + offset_, size);
  offset_ += size;
  return true;
}

// Accepts a longer prefix than needed: FF 05 00 also means length 5. On failure the offset returns
// to the start of the text.
bool ArchiveReader::ReadText(std::string& text) {
  const size_t start = offset_;
  auto fail = [&] {
    offset_ = start;
    failed_ = true;
    return false;
  };
  if (!Need(1)) return false;
  size_t length = static_cast<unsigned char>(bytes_[offset_++]);
  if (length == 0xFF) {
    if (!Need(2)) return fail();
    const auto* u =
        reinterpret_cast<const unsigned char*>(bytes_.data() + offset_);
    length = size_t{u[0]} | size_t{u[1]} << 8;
    offset_ += 2;
    if (length == 0xFFFF) {
      uint32_t wide = 0;
      if (!ReadU32(wide)) return fail();
      length = wide;
    }
  }
  // Checked before assign, so a damaged length cannot cause a huge allocation.
  if (!Need(length)) return fail();
  text.assign(bytes_.data() + offset_, length);
  offset_ += length;
  return true;
}

}  // namespace bw
