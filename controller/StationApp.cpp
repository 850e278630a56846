#include "controller/StationApp.h"

#include "audio/AudioChannels.h"
#include "platform/ActivityLog.h"
#include "platform/MessageIds.h"
#include "platform/MessageLoop.h"

namespace bw {

namespace {
// Level settings hold negative slider positions: -67 is a gain of 0.67.
double LevelGain(int32_t level) { return level * -0.01; }
}  // namespace

StationApp::StationApp(MessageLoop& loop, ActivityLog& log,
                       StationSettings& settings, WaveOutFactory transmitters,
                       WaveInFactory receivers)
    : loop_(loop),
      log_(log),
      settings_(settings),
      transmitters_(std::move(transmitters)),
      receivers_(std::move(receivers)),
      transmit_(kTransmitMixer, false, loop, log,
                [this](int id) { return transmitters_.Make(id); }),
      receiver_(
          AudioCapture::kReceiver, loop, log,
          [this](int id) { return receivers_.Make(id); }, this),
      cw_(loop),
      tone_(loop) {}

StationApp::~StationApp() { Stop(); }

void StationApp::ConfigureMixerLevels() {
  transmit_.SetChannelGain(kRxChannel, 1.0);
  transmit_.SetChannelGain(kCwChannel, LevelGain(settings_.Level1));
  transmit_.SetChannelGain(kAnncChannel, LevelGain(settings_.Level2));
  transmit_.SetChannelGain(kToneChannel, LevelGain(settings_.Level3));
  transmit_.SetChannelGain(kPatchChannel, LevelGain(settings_.APOutLevel));
  transmit_.SetAgc(settings_.AGC != 0);
}

bool StationApp::OpenTransmitMixer() {
  transmit_.Open(settings_.TXAudioDevice, settings_.SampleRate,
                 settings_.MixerBuffers);
  if (!transmit_.IsRunning() && !transmitters_.UsesSimulatedRadio()) {
    log_.LogWarning("kUsingSimulatedRadio", transmitters_.SimulatedName());
    transmitters_.UseSimulatedRadio();
    transmit_.Open(settings_.TXAudioDevice, settings_.SampleRate,
                   settings_.MixerBuffers);
  } else if (transmit_.IsRunning() && transmitters_.UsesSimulatedRadio()) {
    log_.LogInfo("kSimulatedRadioTransmits", transmitters_.SimulatedName());
  }
  return transmit_.IsRunning();
}

void StationApp::ConfigureCw() {
  cw_.Configure(settings_.Speed, settings_.Pitch, settings_.Envelope,
                settings_.SampleRate);
  log_.LogInfo("kCwModuleConfigured");
}

void StationApp::OpenReceiver() {
  CaptureSettings capture;
  capture.sample_rate = settings_.SampleRate;
  capture.dtmf_enable = settings_.DTMFEnable != 0;
  capture.dtmf = {settings_.DTMFTolerance, settings_.DTMFTwist,
                  settings_.DTMFSN};
  auto open = [&] {
    return receiver_.Open(settings_.RXAudioDevice, nullptr,
                          AudioCapture::kReceiverBufferMs, capture);
  };
  if (open() != 0 && !receivers_.UsesSimulatedRadio()) {
    log_.LogWarning("kReceivingOnSimulatedRadio");
    receivers_.UseSimulatedRadio();
    open();
  }
  if (receiver_.IsOpen() && receivers_.UsesSimulatedRadio() &&
      !receivers_.SimulatedName().empty()) {
    log_.LogInfo("kSimulatedRadioReceives", receivers_.SimulatedName());
  }
}

bool StationApp::Start() {
  ConfigureMixerLevels();
  ConfigureCw();
  if (!OpenTransmitMixer()) return false;
  OpenReceiver();
  SendCW(" " + settings_.Callsign);
  return true;
}

void StationApp::OnAudioBlock(int /*source*/, const std::byte* data,
                              int length) {
  last_block_ = MeasureBlock(data, length);
}

void StationApp::SendCW(const std::string& text) {
  cw_.Send(text, transmit_, kCwChannel);
}

void StationApp::Stop() {
  cw_.Queue().Stop();
  tone_.Queue().Stop();
  receiver_.Close();
  transmit_.Shutdown();
}

void StationApp::OnMessage(const Message& message) {
  switch (message.id) {
    case MM_WOM_DONE:
      if (message.lparam / 65536 == kTransmitMixer)
        transmit_.OnBufferDone(message.lparam);
      break;
    case MM_WIM_DATA:
      if (message.lparam == AudioCapture::kReceiver)
        receiver_.OnBlockDone(message.lparam);
      break;
    case WM_DTMF_DIGIT:
      if (message.lparam == AudioCapture::kReceiver) {
        log_.LogInfo("kDtmfKeyHeard",
                     std::string(1, static_cast<char>(message.wparam)));
      }
      break;
    default:
      break;
  }
}

}  // namespace bw
