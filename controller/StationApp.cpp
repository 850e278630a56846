#include "controller/StationApp.h"

#include "audio/AudioChannels.h"
#include "platform/ActivityLog.h"
#include "platform/MessageIds.h"
#include "platform/MessageLoop.h"

namespace {
// Level settings hold negative slider positions: -67 is a gain of 0.67.
double LevelGain(int32_t level) { return level * -0.01; }
}  // namespace

StationApp::StationApp(MessageLoop& loop, ActivityLog& log, StationSettings& settings,
                       WaveOutFactory factory)
    : loop_(loop),
      log_(log),
      settings_(settings),
      factory_(std::move(factory)),
      transmit_(kTransmitMixer, false, loop, log,
                [this](int id) { return factory_.Make(id); }),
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
  transmit_.Open(settings_.TXAudioDevice, settings_.SampleRate, settings_.MixerBuffers);
  if (!transmit_.IsRunning() && !factory_.UsesSimulatedRadio()) {
    log_.LogWarning("kUsingSimulatedRadio", factory_.SimulatedTxPath());
    factory_.UseSimulatedRadio();
    transmit_.Open(settings_.TXAudioDevice, settings_.SampleRate, settings_.MixerBuffers);
  } else if (transmit_.IsRunning() && factory_.UsesSimulatedRadio()) {
    log_.LogInfo("kSimulatedRadioTransmits", factory_.SimulatedTxPath());
  }
  return transmit_.IsRunning();
}

void StationApp::ConfigureCw() {
  cw_.Configure(settings_.Speed, settings_.Pitch, settings_.Envelope, settings_.SampleRate);
  log_.LogInfo("kCwModuleConfigured");
}

bool StationApp::Start() {
  ConfigureMixerLevels();
  ConfigureCw();
  if (!OpenTransmitMixer()) return false;
  SendCW(" " + settings_.Callsign);
  return true;
}

void StationApp::SendCW(const std::string& text) {
  cw_.Send(text, transmit_, kCwChannel);
}

void StationApp::Stop() {
  cw_.Queue().Stop();
  tone_.Queue().Stop();
  transmit_.Shutdown();
}

void StationApp::OnMessage(const Message& message) {
  switch (message.id) {
    case MM_WOM_DONE:
      if (message.lparam / 65536 == kTransmitMixer) transmit_.OnBufferDone(message.lparam);
      break;
    default:
      break;
  }
}
