// SettingsSecret: seals short secrets (the web password) so that the
// settings file never holds them in clear text. The key is 32 random bytes
// in a file of its own (mode 0600), kept beside the settings file and never
// inside it. Sealing is libsodium's crypto_secretbox (XSalsa20-Poly1305)
// with a fresh random nonce each time; the sealed form is the base64 text
// of nonce and box, which the settings store keeps as a protected text.
//
// Neither the secret nor the key ever appears in a Status or anywhere
// else outside the returned value.
// Threads: any; each call reads (and Seal may create) the key file.
#pragma once

#include <string>
#include <string_view>

#include "platform/Result.h"
#include "platform/Status.h"

namespace bw {

class SettingsSecret {
 public:
  static constexpr std::string_view kKeyFileName = "webpassword.key";

  // `key_path`: the key file, e.g. <key folder>/webpassword.key.
  explicit SettingsSecret(std::string key_path);

  // Seals `plain`, creating the key file when there is none (or when the
  // one there is not a key). Failures: kCryptoUnavailable,
  // kSecretKeyCannotRead or kSettingsCannotWrite (%1 the key file, %2 the
  // system's text).
  Result<std::string> Seal(std::string_view plain) const;

  // Opens a sealed form. Failures: kSecretKeyMissing (%1 the key file) when
  // there is no key, kSecretKeyWrong (%1 the key file) when the key does
  // not open it (another key, or a damaged sealed text),
  // kSecretKeyCannotRead (%1, %2 the system's text), kCryptoUnavailable.
  Result<std::string> Open(std::string_view sealed) const;

  // Removes the key file; a missing one is fine. Failure:
  // kSettingsCannotDelete (%1 the key file, %2 the system's text).
  Status DeleteKey() const;

  const std::string& KeyPath() const { return key_path_; }

 private:
  std::string key_path_;
};

}  // namespace bw
