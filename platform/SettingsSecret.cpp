#include "platform/SettingsSecret.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/RegularFile.h"
#include "platform/SettingsStore.h"

namespace bw {

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Wipes the key when it goes out of scope.
struct KeyHolder {
  // Starts as zeros and holds a usable key only after ReadKey returned kOk or Seal filled it with
  // random bytes.
  Key key{};
  ~KeyHolder() { sodium_memzero(key.data(), key.size()); }
};

enum class KeyRead { kOk, kMissing, kNotAKey, kError };

KeyRead ReadKey(const std::string& path, Key& key, int& error) {
  const int fd = OpenRegularForReading(path, error);
  if (fd < 0) return error == ENOENT ? KeyRead::kMissing : KeyRead::kError;
  unsigned char buffer[crypto_secretbox_KEYBYTES + 1];
  size_t got = 0;
  KeyRead result = KeyRead::kOk;
  while (got < sizeof buffer) {
    const ssize_t n = ::read(fd, buffer + got, sizeof buffer - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      result = KeyRead::kError;
      break;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (result == KeyRead::kOk && got != key.size()) result = KeyRead::kNotAKey;
  if (result == KeyRead::kOk) std::memcpy(key.data(), buffer, key.size());
  sodium_memzero(buffer, sizeof buffer);
  return result;
}

// sodium_init returns 1 when the library is already set up, so calling this before each operation
// is fine; only a negative value is a failure.
bool SodiumReady() { return sodium_init() >= 0; }

}  // namespace

SettingsSecret::SettingsSecret(std::string key_path)
    : key_path_(std::move(key_path)) {}

Result<std::string> SettingsSecret::Seal(std::string_view plain) const {
  if (!SodiumReady()) return Status::Failure("kCryptoUnavailable");
  KeyHolder holder;
  int error = 0;
  KeyRead read = ReadKey(key_path_, holder.key, error);
  if (read == KeyRead::kError) {
    return Status::Failure("kSecretKeyCannotRead", key_path_,
                           std::strerror(error));
  }
  if (read != KeyRead::kOk) {
    randombytes_buf(holder.key.data(), holder.key.size());
    const std::string_view bytes(
        reinterpret_cast<const char*>(holder.key.data()), holder.key.size());
    // A missing key is created only if no one else did meanwhile; a file
    // that is no key at all is replaced.
    Status written = SettingsStore::WriteFileAtomically(
        key_path_, bytes,
        /*exclusive=*/read == KeyRead::kMissing);
    if (written.Key() == "kFileExists") {
      if (ReadKey(key_path_, holder.key, error) != KeyRead::kOk) {
        return Status::Failure("kSecretKeyCannotRead", key_path_,
                               std::strerror(error ? error : EIO));
      }
    } else if (!written.IsOk()) {
      return written;
    }
  }
  std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES +
                                    crypto_secretbox_MACBYTES + plain.size());
  unsigned char* nonce = sealed.data();
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), nonce, holder.key.data());
  std::string text(
      sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL),
      '\0');
  sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(std::strlen(text.c_str()));
  return text;
}

Result<std::string> SettingsSecret::Open(std::string_view sealed) const {
  if (!SodiumReady()) return Status::Failure("kCryptoUnavailable");
  KeyHolder holder;
  int error = 0;
  switch (ReadKey(key_path_, holder.key, error)) {
    case KeyRead::kOk:
      break;
    case KeyRead::kMissing:
      return Status::Failure("kSecretKeyMissing", key_path_);
    case KeyRead::kNotAKey:
      return Status::Failure("kSecretKeyWrong", key_path_);
    case KeyRead::kError:
      return Status::Failure("kSecretKeyCannotRead", key_path_,
                             std::strerror(error));
  }
  if (sealed.empty()) return Status::Failure("kSecretKeyWrong", key_path_);
  std::vector<unsigned char> box(sealed.size());
  size_t length = 0;
  if (sodium_base642bin(box.data(), box.size(), sealed.data(), sealed.size(),
                        nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return Status::Failure("kSecretKeyWrong", key_path_);
  }
  const unsigned char* nonce = box.data();
  const size_t cipher_length = length - crypto_secretbox_NONCEBYTES;
  std::string plain(cipher_length - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                 nonce + crypto_secretbox_NONCEBYTES,
                                 cipher_length, nonce,
                                 holder.key.data()) != 0) {
    return Status::Failure("kSecretKeyWrong", key_path_);
  }
  return plain;
}

Status SettingsSecret::DeleteKey() const {
  if (::unlink(key_path_.c_str()) != 0 && errno != ENOENT) {
    return Status::Failure("kSettingsCannotDelete", key_path_,
                           std::strerror(errno));
  }
  return Status::Ok();
}

}  // namespace bw
