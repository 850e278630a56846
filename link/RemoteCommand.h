// What the web control link asks of the station, and how the asking
// crosses threads: WM_REMOTE_COMMAND, sent synchronously to the main
// thread (MessageLoop::SendPayload), with the command code as wparam, the
// value 0 or 1 as lparam (codes 100 to 103), and a `const std::string`
// payload holding the text (the event's name for 105, the Morse text for
// 107; empty otherwise). WM_STATUS_QUERY carries the StationStatus to fill
// as its payload.
#pragma once

namespace bw {

enum RemoteCommandCode : int {
  kSetTransmitterEnabled = 100,  // 0 off, 1 on
  kSetForwardPatchEnabled = 101,
  kSetReversePatchEnabled = 102,
  kSetAnnouncementsEnabled = 103,
  kRunEventByName = 105,  // text: the event's name, any letter case
  kStopRunningEvent = 106,
  kSendCwText = 107,  // text: what to send in Morse code
};

}  // namespace bw
