// AlsaWaveOut on a stalled device: ALSA's "file" plugin writing into a
// FIFO that nobody reads, so that snd_pcm_writei itself blocks once the
// FIFO is full, whatever the PCM's blocking mode. The test's own HOME
// holds the ALSA configuration of that device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/MessageIds.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/testing/TempFolder.h"
#include "platform/wave/AlsaWaveOut.h"

namespace bw {

namespace {

TEST(AlsaWaveOutTest, ResetOfAStalledDeviceReturnsAndTheBuffersFollowInOrder) {
  TempFolder home("alsa-stall");
  const std::string fifo = home.File("stall.fifo");
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ::fcntl(reader, F_SETPIPE_SZ, 4096);  // full after a few ALSA periods
  TempFolder::Write(home.File(".asoundrc"),
                    "pcm.bw_stall { type file slave.pcm null file \"" + fifo +
                        "\" format raw }\n");
  ::setenv("HOME", home.path().c_str(), 1);  // read at ALSA's first use

  VirtualTimeLoop loop;
  std::vector<intptr_t> returned;
  loop.SetHandler([&](const Message& m) {
    if (m.id == MM_WOM_DONE) returned.push_back(m.lparam);
  });
  AlsaWaveOut device("bw_stall");
  ASSERT_TRUE(device.Open(WaveFormat::Pcm(11025), false, loop).IsOk());
  // 10 s of audio, far more than the FIFO holds: the playback thread ends
  // up inside ALSA, blocked on the FIFO.
  const std::vector<std::byte> block(2 * 11025);
  constexpr int kBuffers = 10;
  for (int i = 1; i <= kBuffers; ++i)
    ASSERT_TRUE(device.Write(block, i).IsOk());
  // Ready when the FIFO has no room for another period: the thread is
  // then blocked in ALSA's write.
  int queued = 0;
  for (int tries = 0; tries < 5000 && queued < 4096 - 1764; ++tries) {
    ::usleep(1000);
    ::ioctl(reader, FIONREAD, &queued);
  }
  ASSERT_GE(queued, 4096 - 1764) << "the device never filled the FIFO";
  device.Reset();  // returns although ALSA holds the thread
  EXPECT_TRUE(device.IsOpen());

  // The device comes back to life: the buffers come back, in order.
  std::vector<char> sink(1 << 16);
  std::vector<intptr_t> expected;
  for (int i = 1; i <= kBuffers; ++i) expected.push_back(i);
  for (int tries = 0; tries < 10000 && returned.size() < expected.size();
       ++tries) {
    while (::read(reader, sink.data(), sink.size()) > 0) {
    }
    loop.RunFor(10);
    ::usleep(1000);
  }
  EXPECT_EQ(expected, returned);
  device.Close();
  ::close(reader);
}

}  // namespace

}  // namespace bw
