#include "speechlib/HostLink.h"

#include <mutex>

namespace bw::parlerin {

namespace {

std::mutex& LinkMutex() {
  static std::mutex mutex;
  return mutex;
}

HostLinkSnapshot& Link() {  // guarded by LinkMutex()
  static HostLinkSnapshot link;
  return link;
}

}  // namespace

void InstallHostLink(SpeechCallback callback, void* context,
                     const ParlerinWaveFormat* format) {
  // Starts from the defaults, so a null format replaces the previous one with zeros.
  HostLinkSnapshot next;
  next.callback = callback;
  next.context = context;
  if (format != nullptr) {
    next.format = *format;
    next.format.extra_size = 0;  // the extra bytes are never copied
  }
  std::lock_guard lock(LinkMutex());
  Link() = next;
}

HostLinkSnapshot CurrentHostLink() {
  std::lock_guard lock(LinkMutex());
  return Link();
}

}  // namespace bw::parlerin
