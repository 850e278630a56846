// SipSettings: the telephone line's settings, in the subkey "SIP" of the
// station's settings store: the SIP accounts (the autopatch's device list;
// APDeviceID is an account's number, APDevice its name) and the location
// that the dialing rules use.
//
// Values: "AccountCount" (dword), then for each account N from 0:
// "Account N Name", "Account N Registrar" (empty: direct calls), "Account
// N User", "Account N AuthUser", "Account N Password", "Account N
// Transport" ("udp" or "tcp") and "Account N LocalPort" (dword, 0: any
// free port); and "CountryCode", "AreaCode", "DialPrefix". A password is
// kept sealed like WebPassword (SettingsSecret), never in clear text; one
// found in clear text (written by hand) is read and sealed at the next
// write.
//
// Threads: plain functions; the caller owns the store.
#pragma once

#include <string_view>
#include <vector>

#include "platform/Result.h"
#include "platform/SettingsSecret.h"
#include "platform/SettingsStore.h"
#include "platform/telephony/DialingRules.h"
#include "platform/telephony/SipAccount.h"

namespace bw {

struct SipSettings {
  static constexpr std::string_view kSubkey = "SIP";

  std::vector<SipAccount> accounts;
  DialingLocation location;
  // Set by ReadSipSettings when a password was stored in clear text.
  bool needs_sealing = false;
};

// What `store` holds; defaults (no accounts, country code 1) where it holds
// nothing. Fails with the key of a password that cannot be opened
// (kSecretKeyMissing, kSecretKeyWrong, ...).
Result<SipSettings> ReadSipSettings(const SettingsStore& store,
                                    const SettingsSecret& secret);
// Writes `settings` into `store` (the caller saves it). Fails when a
// password cannot be sealed; the store is then unchanged.
Status WriteSipSettings(const SipSettings& settings, SettingsStore& store,
                        const SettingsSecret& secret);

}  // namespace bw
