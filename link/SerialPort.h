// SerialPort: a byte-stream serial port with a background reader. It opens
// a device at a given speed, 8 data bits, no parity, one stop bit, writes
// bytes synchronously, and hands what arrives to callbacks:
//   - the data callback gets every block of received bytes, in order, each
//     block at most 1024 bytes;
//   - the event callback gets line events: mask 0x08 (CTS), 0x10 (DSR) or
//     0x20 (CD) with the modem-status word read after the change, and 0x80
//     (line error) with the error bits (0x01 receive buffer overrun, 0x02
//     overrun, 0x04 parity, 0x08 framing). Lines are looked at every 10 ms,
//     and only while an event callback is set and the device has lines;
//   - the hang-up callback runs once when the device hangs up or fails to
//     read (a pseudo-terminal whose other side closed, an unplugged USB
//     adapter): the reader then ends, and the port stays open but deaf
//     until it is closed or opened again.
//
// Threads: Open, OpenByName, Close and the callback setters run on the
// main thread; Write may run on any thread, but not during Open or Close.
// Callbacks run on the reader thread, one at a time. A setter returns only
// when no callback it replaced is still running, so whatever a callback
// refers to may go once it has been replaced. A callback must not call the
// setters, Open or Close of its own port.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "link/SerialLineEvents.h"
#include "platform/serial/PortPaths.h"
#include "platform/serial/TtyPort.h"
#include "platform/serial/WakeEvent.h"

namespace bw {

class SerialPort {
 public:
  using DataCallback = std::function<void(std::span<const uint8_t> bytes)>;
  using EventCallback = std::function<void(uint32_t mask, uint32_t value)>;
  using HangUpCallback = std::function<void()>;

  static constexpr size_t kMaxBlock = 1024;
  static constexpr size_t kMaxNameLength = 256;

  SerialPort() = default;
  virtual ~SerialPort();  // Close
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Which device each port number is; set before Open.
  PortPathFn port_paths = DefaultPortPath;

  // Opens port `port` ("COM%d"): see OpenByName. 0 or the system error;
  // EINVAL for a number below 1.
  int Open(int port, unsigned speed);
  // Closes an open port, then opens `name` exclusively: a port name
  // "COM<n>" is the device port_paths gives for n, anything else is taken
  // as a device path. Lowers RTS, sets the speed and 8N1, reads the
  // modem-status word and starts the reader. Returns 0, or the errno
  // value of the first step that failed (ENAMETOOLONG for a name longer
  // than kMaxNameLength, EINVAL for a speed the system has no setting
  // for); the port is then closed.
  int OpenByName(const std::string& name, unsigned speed);
  // Clears both callbacks and the stored status, stops and joins the
  // reader, closes the device. Harmless when closed.
  void Close();
  bool IsOpen() const { return tty_.IsOpen(); }
  const std::string& Name() const { return name_; }

  // Writes every byte, waiting as long as the driver needs to take them.
  // False when closed or the device refused.
  bool Write(std::span<const uint8_t> bytes);
  bool Write(std::string_view text);

  void SetDtr(bool on);
  void SetRts(bool on);  // also recorded in RtsState
  bool RtsState() const { return rts_; }
  // The modem-status word read at Open or by the last line event.
  uint32_t ModemStatus() const;

  // Installs a callback; an empty one switches delivery off.
  void SetDataCallback(DataCallback callback);
  void SetEventCallback(EventCallback callback);
  void SetHangUpCallback(HangUpCallback callback);
  // True once the reader has ended on a hang-up (until Close or Open).
  bool HungUp() const;
  // Installs `callback` and returns the one it replaced.
  DataCallback ExchangeDataCallback(DataCallback callback);
  EventCallback ExchangeEventCallback(EventCallback callback);

 private:
  void Read(std::stop_token stop);
  // Reads until the driver's queue is empty; false when reading failed.
  bool DrainInput(uint8_t* block);
  void WatchLines(LineSnapshot& last);
  void ReportHangUp();
  LineSnapshot LookAtLines() const;

  std::string name_;
  unsigned speed_ = 0;
  TtyPort tty_;
  WakeEvent wake_;  // stop, or a callback change
  bool has_lines_ = false;
  bool rts_ = false;

  mutable std::mutex callbacks_mutex_;
  DataCallback data_callback_;       // guarded by callbacks_mutex_
  EventCallback event_callback_;     // guarded by callbacks_mutex_
  HangUpCallback hang_up_callback_;  // guarded by callbacks_mutex_
  uint32_t modem_status_ = 0;        // guarded by callbacks_mutex_
  bool hung_up_ = false;             // guarded by callbacks_mutex_

  std::jthread reader_;  // last: joined before the members it uses go
};

}  // namespace bw
