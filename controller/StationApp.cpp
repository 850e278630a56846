#include "controller/StationApp.h"

#include "audio/AudioChannels.h"
#include "controller/ControllerTimers.h"
#include "controller/SimulatedRadio.h"
#include "controller/StationLinks.h"
#include "dsp/DtmfKeyDecoder.h"
#include "link/ConfigurePorts.h"
#include "link/LinkSettings.h"
#include "platform/ActivityLog.h"
#include "platform/MessageIds.h"
#include "platform/MessageLoop.h"
#include "platform/serial/ConsolePorts.h"
#include "platform/serial/TtyModemLines.h"

namespace bw {

namespace {

// Level settings hold negative slider positions: -67 is a gain of 0.67.
double LevelGain(int32_t level) { return level * -0.01; }

LineOpener ControlLines(const LineOpener& lines) {
  return lines ? lines : RefuseConsoles(OpenTtyModemLines);
}

}  // namespace

StationApp::StationApp(MessageLoop& loop, ActivityLog& log,
                       SettingsOwner& settings, StationDevices devices,
                       StationHooks hooks)
    : loop_(loop),
      log_(log),
      settings_(settings),
      devices_(std::move(devices)),
      hooks_(std::move(hooks)),
      transmit_(kTransmitMixer, false, loop, log,
                [this](int id) { return devices_.transmitters.Make(id); }),
      receiver_(
          AudioCapture::kReceiver, loop, log,
          [this](int id) { return devices_.receivers.Make(id); }, &controller_),
      cw_(loop),
      tone_(loop),
      signals_(loop, settings.Settings().SampleRate),
      announcements_(loop, settings.Settings().SampleRate),
      tx_port_(ControlLines(devices_.lines)),
      rx_port_(ControlLines(devices_.lines)),
      controller_(RepeaterParts{loop, log, settings, transmit_, cw_, tone_,
                                signals_, announcements_, nullptr, this}),
      speech_(loop, settings.Settings().SampleRate,
              ParlerinLibrary::DefaultPath()),
      events_({loop, log, settings, controller_, nullptr, announcements_,
               speech_, transmit_}) {
  // A simulated transmitter whose file can take no more says so, once.
  if (devices_.radio) {
    devices_.radio->SetFailureHandler(
        [this](const Status& failure) { log_.Log(Severity::kError, failure); });
  }
  claims_.push_back(loop_.On(MM_WOM_DONE, [this](const Message& m) {
    if (transmit_.OwnsBuffer(m.lparam)) transmit_.OnBufferDone(m.lparam);
  }));
  claims_.push_back(loop_.On(MM_WIM_DATA, [this](const Message& m) {
    if (m.lparam == AudioCapture::kReceiver) receiver_.OnBlockDone(m.lparam);
  }));
  claims_.push_back(loop_.OnTimer(kStartupTimer, [this] {
    loop_.KillTimer(kStartupTimer);  // once
    StartUpStep();
  }));
}

StationApp::~StationApp() { Close(); }

void StationApp::Initialise() {
  const StationSettings& s = Settings();
  // The program's probe of the sound device decides half-duplex; the
  // simulated radio records and plays at once.
  half_duplex_ = devices_.half_duplex;
  cw_.Configure(s.Speed, s.Pitch, s.Envelope, s.SampleRate);
  log_.LogInfo("kCwModuleConfigured");
  ConfigurePorts(LinkSettingsOf(s), tx_port_, rx_port_, loop_, log_, *this);
  // The activity monitor's times (InactivityTime, IgnoreTime) are read by
  // the announcement runner when it is attached to the controller.
  controller_.SetHalfDuplex(this, half_duplex_, true);
}

void StationApp::PostStartUpStep() { loop_.SetTimer(kStartupTimer, 1); }

void StationApp::ConfigureMixerLevels() {
  const StationSettings& s = Settings();
  transmit_.SetChannelGain(kRxChannel, 1.0);  // the receiver as it comes
  transmit_.SetChannelGain(kCwChannel, LevelGain(s.Level1));
  transmit_.SetChannelGain(kAnncChannel, LevelGain(s.Level2));
  transmit_.SetChannelGain(kToneChannel, LevelGain(s.Level3));
  transmit_.SetChannelGain(kPatchChannel, LevelGain(s.APOutLevel));
  transmit_.SetAgc(s.AGC != 0);
}

bool StationApp::OpenTransmitMixer() {
  const StationSettings& s = Settings();
  WaveOutFactory& devices = devices_.transmitters;
  transmit_.Open(s.TXAudioDevice, s.SampleRate, s.MixerBuffers);
  if (!transmit_.IsRunning() && !devices.UsesSimulatedRadio()) {
    log_.LogWarning("kUsingSimulatedRadio", devices.SimulatedName());
    devices.UseSimulatedRadio();
    transmit_.Open(s.TXAudioDevice, s.SampleRate, s.MixerBuffers);
  } else if (transmit_.IsRunning() && devices.UsesSimulatedRadio()) {
    log_.LogInfo("kSimulatedRadioTransmits", devices.SimulatedName());
  }
  if (transmit_.IsRunning() && devices.UsesSimulatedRadio() && devices_.radio) {
    log_.LogInfo("kSimulatedRadioTimeline", devices_.radio->ShownTimeline());
  }
  return transmit_.IsRunning();
}

void StationApp::OpenReceiver() {
  const StationSettings& s = Settings();
  WaveInFactory& devices = devices_.receivers;
  CaptureSettings capture;
  capture.sample_rate = s.SampleRate;
  capture.dtmf_enable = s.DTMFEnable != 0;
  capture.dtmf = {s.DTMFTolerance, s.DTMFTwist, s.DTMFSN};
  capture.dtmf_decoder =
      DtmfDecoderKindFrom(s.DTMFDecoder, kDtmfDefaultDecoder);
  auto open = [&] {
    return receiver_.Open(s.RXAudioDevice, nullptr,
                          AudioCapture::kReceiverBufferMs, capture);
  };
  if (open() != 0 && !devices.UsesSimulatedRadio()) {
    log_.LogWarning("kReceivingOnSimulatedRadio");
    devices.UseSimulatedRadio();
    open();
  }
  if (receiver_.IsOpen() && devices.UsesSimulatedRadio() &&
      !devices.SimulatedName().empty()) {
    log_.LogInfo("kSimulatedRadioReceives", devices.SimulatedName());
  }
}

bool StationApp::StartUpStep() {
  if (started_ || closed_) return started_;
  ConfigureMixerLevels();
  // A half-duplex device plays only while keyed (the controller switches).
  OpenReceiver();
  if (!half_duplex_ && !OpenTransmitMixer()) {
    log_.LogError("kNoTransmitter");
    if (hooks_.started) hooks_.started(false);
    return false;
  }
  if (hooks_.configure_control_link) hooks_.configure_control_link();
  if (hooks_.open_telephone_line) hooks_.open_telephone_line();
  controller_.Start();  // timers 5 and, in RepeaterMode 2, 9
  started_ = true;
  log_.LogInfo("kApplicationStarted");
  events_.Start();  // Events.dat, the scheduler check
  if (hooks_.load_events) hooks_.load_events();
  if (hooks_.started) hooks_.started(true);
  return true;
}

void StationApp::Close() {
  if (closed_) return;
  closed_ = true;
  events_.Stop();  // stops an announcement, saves Events.dat
  if (hooks_.save_events) hooks_.save_events();
  if (hooks_.restore_line_levels) hooks_.restore_line_levels();
  // The patch seam closes the telephone call here once there is one.
  cw_.Clear();
  announcements_.Stop();
  signals_.Stop();
  receiver_.Close();
  transmit_.Shutdown();
  tx_port_.Close();  // unkeys
  rx_port_.Close();
  if (devices_.radio) devices_.radio->SetKeyed(false);
}

bool StationApp::SetKeyed(bool on) {
  if (devices_.radio && devices_.transmitters.UsesSimulatedRadio())
    devices_.radio->SetKeyed(on);
  return tx_port_.SetKeyed(on);
}

void StationApp::ToTransmit() {
  receiver_.Close();
  OpenTransmitMixer();
}

void StationApp::ToReceive() {
  transmit_.Shutdown();
  OpenReceiver();
}

void StationApp::ShowMessage(const Status& message) {
  log_.Log(Severity::kError, message);
}

}  // namespace bw
