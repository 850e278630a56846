#include "controller/SimulatedRadio.h"

#include "platform/MessageIds.h"
#include "platform/wave/FileWaveIn.h"
#include "platform/wave/NullWaveIn.h"
#include "platform/wave/SimulatedTransmitter.h"

namespace bw {

SimulatedRadio::SimulatedRadio(MessageLoop& loop, int sample_rate,
                               Layout layout, std::string receiver_path,
                               std::string tx_path, std::string timeline_path)
    : loop_(loop),
      start_tick_(loop.Tick()),
      rx_path_(std::move(receiver_path)),
      recording_(loop, sample_rate, layout, std::move(tx_path),
                 std::move(timeline_path)),
      shown_rx_(rx_path_),
      shown_tx_(recording_.WavPath()),
      shown_timeline_(recording_.TimelinePath()) {}

void SimulatedRadio::SetShownNames(std::string receiver,
                                   std::string transmitter,
                                   std::string timeline) {
  shown_rx_ = std::move(receiver);
  shown_tx_ = std::move(transmitter);
  shown_timeline_ = std::move(timeline);
}

std::unique_ptr<WaveOutDevice> SimulatedRadio::MakeTransmitter() {
  return std::make_unique<SimulatedTransmitter>(recording_);
}

std::unique_ptr<WaveInDevice> SimulatedRadio::MakeReceiver() const {
  if (rx_path_.empty()) return std::make_unique<NullWaveIn>();
  return std::make_unique<FileWaveIn>(rx_path_);
}

WaveOutFactory SimulatedRadio::Transmitters() {
  WaveOutFactory factory(
      {}, nullptr, [this] { return MakeTransmitter(); }, shown_tx_);
  factory.UseSimulatedRadio();
  return factory;
}

WaveInFactory SimulatedRadio::Receivers() const {
  WaveInFactory factory(
      {}, nullptr, [this] { return MakeReceiver(); }, shown_rx_);
  factory.UseSimulatedRadio();
  return factory;
}

void SimulatedRadio::SetKeyed(bool on) {
  if (on) (void)recording_.Open();  // a failure shows when the device opens
  recording_.SetKeyed(on);
}

void SimulatedRadio::ScheduleCarrier(const std::vector<CarrierChange>& changes,
                                     int port, uint32_t carrier_bit) {
  const uint64_t now = static_cast<uint32_t>(loop_.Tick() - start_tick_);
  std::weak_ptr<int> alive = alive_;
  for (const CarrierChange& change : changes) {
    const uint64_t delay = change.at_ms > now ? change.at_ms - now : 0;
    const uint32_t status = change.on ? carrier_bit : 0;
    loop_.PostDelayed(static_cast<uint32_t>(delay),
                      [this, alive, port, status] {
                        if (alive.expired()) return;
                        lines_->SetStatus(status);
                        loop_.Post(WM_PORT_STATUS, static_cast<uintptr_t>(port),
                                   static_cast<intptr_t>(status));
                      });
  }
}

}  // namespace bw
