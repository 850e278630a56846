#include "controller/SipSettings.h"

#include <string>

namespace bw {
namespace {

std::string Name(size_t n, const char* what) {
  return "Account " + std::to_string(n) + " " + what;
}

std::string Text(const SettingsStore& store, const std::string& name,
                 std::string fallback = {}) {
  const StoredValue* v = store.Find(SipSettings::kSubkey, name);
  return v != nullptr && v->kind == ValueKind::kText ? v->data : fallback;
}

uint32_t Dword(const SettingsStore& store, const std::string& name,
               uint32_t fallback) {
  const StoredValue* v = store.Find(SipSettings::kSubkey, name);
  if (v == nullptr || v->kind != ValueKind::kDword) return fallback;
  return SettingsStore::ParseDword(v->data).value_or(fallback);
}

}  // namespace

Result<SipSettings> ReadSipSettings(const SettingsStore& store,
                                    const SettingsSecret& secret) {
  SipSettings s;
  s.location.country_code = Text(store, "CountryCode", "1");
  s.location.area_code = Text(store, "AreaCode");
  s.location.dial_prefix = Text(store, "DialPrefix");
  const uint32_t count = Dword(store, "AccountCount", 0);
  for (size_t n = 0; n < count && n < 100; ++n) {
    SipAccount a;
    a.name = Text(store, Name(n, "Name"), "Account " + std::to_string(n));
    a.registrar = Text(store, Name(n, "Registrar"));
    a.user = Text(store, Name(n, "User"));
    a.auth_user = Text(store, Name(n, "AuthUser"));
    a.transport =
        Text(store, Name(n, "Transport"), "udp") == "tcp" ? "tcp" : "udp";
    const uint32_t port = Dword(store, Name(n, "LocalPort"), 5060);
    a.local_port = port <= 65535 ? static_cast<int>(port) : 5060;
    if (const StoredValue* p =
            store.Find(SipSettings::kSubkey, Name(n, "Password"))) {
      if (p->kind == ValueKind::kProtected) {
        Result<std::string> opened = secret.Open(p->data);
        if (!opened.IsOk()) return opened.Error();
        a.password = std::move(*opened);
      } else {
        a.password = p->data;
        s.needs_sealing = s.needs_sealing || !a.password.empty();
      }
    }
    s.accounts.push_back(std::move(a));
  }
  return s;
}

Status WriteSipSettings(const SipSettings& settings, SettingsStore& store,
                        const SettingsSecret& secret) {
  std::vector<std::string> sealed;
  for (const SipAccount& a : settings.accounts) {
    if (a.password.empty()) {
      sealed.emplace_back();
      continue;
    }
    Result<std::string> s = secret.Seal(a.password);
    if (!s.IsOk()) return s.Error();
    sealed.push_back(std::move(*s));
  }
  const std::string_view k = SipSettings::kSubkey;
  store.CreateSubkey(k);
  store.SetDword(k, "AccountCount",
                 static_cast<uint32_t>(settings.accounts.size()));
  for (size_t n = 0; n < settings.accounts.size(); ++n) {
    const SipAccount& a = settings.accounts[n];
    store.SetText(k, Name(n, "Name"), a.name);
    store.SetText(k, Name(n, "Registrar"), a.registrar);
    store.SetText(k, Name(n, "User"), a.user);
    store.SetText(k, Name(n, "AuthUser"), a.auth_user);
    if (sealed[n].empty()) {
      store.SetText(k, Name(n, "Password"), "");  // none to seal
    } else {
      store.SetProtected(k, Name(n, "Password"), sealed[n]);
    }
    store.SetText(k, Name(n, "Transport"), a.transport);
    store.SetDword(k, Name(n, "LocalPort"),
                   static_cast<uint32_t>(a.local_port));
  }
  store.SetText(k, "CountryCode", settings.location.country_code);
  store.SetText(k, "AreaCode", settings.location.area_code);
  store.SetText(k, "DialPrefix", settings.location.dial_prefix);
  return Status::Ok();
}

}  // namespace bw
