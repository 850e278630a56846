// LinphoneSoundCard: a sound card of the SIP stack's media engine
// (mediastreamer2) whose capture and playback are a CallAudio instead of a
// device. The engine's capture filter takes from CallAudio's sent queue
// (silence when the station says nothing) and its playback filter appends
// what the far end sends to the heard queue, both as 16-bit mono samples at
// 8000 Hz, so a G.711 call needs no resampling on the way.
//
// Threads: AddCallSoundCard on the stack's thread, before any call; the
// filters then run on the engine's ticker thread and touch only CallAudio.
// Lifetime: `audio` must outlive the card, i.e. the stack's core.
#pragma once

#include <string>

struct _MSFactory;

namespace bw {

class CallAudio;

// Adds the card to the factory's card manager and returns its id, the
// name to give the core as capture, playback and ringer device.
std::string AddCallSoundCard(_MSFactory* factory, CallAudio& audio);

}  // namespace bw
