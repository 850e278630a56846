// HostLink: the library-wide connection to the host, the callback, its
// context and the installed output format, as SetCallbackAndFormat left
// them. One per loaded library, shared by every Talk.
//
// Threads: all functions may be called from any thread; the three values
// change together under one lock, so a snapshot is never half old and
// half new.
#pragma once

#include "speechlib/Parlerin.h"

namespace bw::parlerin {

struct HostLinkSnapshot {
  SpeechCallback callback = nullptr;
  void* context = nullptr;
  ParlerinWaveFormat format{};  // all zero while none is installed
};

// Stores the three; `format` may be null (clears it). The extra size is
// stored as 0.
void InstallHostLink(SpeechCallback callback, void* context,
                     const ParlerinWaveFormat* format);

HostLinkSnapshot CurrentHostLink();

}  // namespace bw::parlerin
