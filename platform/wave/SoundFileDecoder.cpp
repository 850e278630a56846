#include "platform/wave/SoundFileDecoder.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/wave/Mp3Decoder.h"
#include "platform/wave/SndfileDecoder.h"

namespace bw {

namespace {
constexpr std::string_view kOtherExtensions[] = {
    ".flac", ".ogg", ".oga", ".aif", ".aiff", ".au", ".snd", ".caf", ".w64"};

// Whether `needle` occurs in `hay` at a position after the first character.
bool ContainsAfterFirst(std::string_view hay, std::string_view needle) {
  const size_t at = hay.find(needle, 1);
  return at != std::string_view::npos;
}
}  // namespace

SoundKind SoundKindOfPath(std::string_view path) {
  std::string lower(path);
  std::transform(
      lower.begin(), lower.end(), lower.begin(),
      [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ContainsAfterFirst(lower, ".wav")) return SoundKind::kWav;
  if (ContainsAfterFirst(lower, ".mp3")) return SoundKind::kMp3;
  for (std::string_view ext : kOtherExtensions) {
    if (lower.size() > ext.size() && lower.ends_with(ext))
      return SoundKind::kOther;
  }
  return SoundKind::kNone;
}

Result<std::unique_ptr<SoundFileDecoder>> OpenSoundFileDecoder(
    ReadableFile file, SoundKind kind, const std::string& name) {
  switch (kind) {
    case SoundKind::kWav:
    case SoundKind::kOther:
      return SndfileDecoder::Open(std::move(file), name);
    case SoundKind::kMp3:
      return Mp3Decoder::Open(std::move(file), name);
    case SoundKind::kNone:
      break;
  }
  return Status::Failure("kCannotReadSoundFile", name, "not a sound file");
}

}  // namespace bw
