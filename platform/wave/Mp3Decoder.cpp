#include "platform/wave/Mp3Decoder.h"

#include <mpg123.h>

#include <mutex>

namespace bw {

namespace {
void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}
}  // namespace

Result<std::unique_ptr<SoundFileDecoder>> Mp3Decoder::Open(
    ReadableFile file, const std::string& name) {
  InitLibrary();
  int error = MPG123_OK;
  Handle handle(mpg123_new(nullptr, &error));
  mpg123_handle* h = handle.get();
  if (!h)
    return Status::Failure("kCannotReadSoundFile", name,
                           mpg123_plain_strerror(error));
  auto fail = [&](const char* why) {
    return Status::Failure("kCannotReadSoundFile", name, why);
  };
  mpg123_param(h, MPG123_ADD_FLAGS,
               MPG123_QUIET | MPG123_MONO_MIX | MPG123_SKIP_ID3V2 |
                   MPG123_NO_FRANKENSTEIN,
               0);
  mpg123_format_none(h);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) {
    mpg123_format(h, rates[i], MPG123_MONO, MPG123_ENC_SIGNED_16);
  }
  if (mpg123_open_fd(h, file.Fd()) != MPG123_OK)
    return fail(mpg123_strerror(h));
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK) {
    return fail("no MPEG audio frame found");
  }
  if (channels != 1 || encoding != MPG123_ENC_SIGNED_16 || rate < kMinRate ||
      rate > kMaxRate) {
    return fail("unsupported rate or channels");
  }
  return std::unique_ptr<SoundFileDecoder>(new Mp3Decoder(
      std::move(file), std::move(handle), static_cast<int>(rate)));
}

void Mp3Decoder::Mpg123Delete::operator()(mpg123_handle* handle) const {
  mpg123_close(handle);
  mpg123_delete(handle);
}

size_t Mp3Decoder::Read(size_t frames, std::vector<int16_t>& out) {
  out.resize(frames);
  size_t have = 0;
  while (!ended_ && have < frames) {
    size_t done = 0;
    const int result = mpg123_read(
        handle_.get(), reinterpret_cast<unsigned char*>(out.data() + have),
        (frames - have) * 2, &done);
    have += done / 2;
    if (result == MPG123_OK) continue;
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(handle_.get(), &rate, &channels, &encoding);
      if (rate != rate_ || channels != 1 || encoding != MPG123_ENC_SIGNED_16)
        ended_ = true;
      continue;
    }
    ended_ = true;  // MPG123_DONE, or damage libmpg123 cannot get past
  }
  out.resize(have);
  return have;
}

}  // namespace bw
