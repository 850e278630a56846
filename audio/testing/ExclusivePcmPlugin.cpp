// An ALSA PCM device for tests that, like a sound card's own device, one
// process at a time may open per direction: while it is open for playback
// (or capture), another open for the same direction, from any process,
// fails with EBUSY. It plays into nothing and records nothing; the tests
// only open, set up and close it.
//
// Configuration ("lock": the file whose lock stands for the device; the
// direction is appended to its name):
//   pcm_type.bwexclusive { lib "/path/libasound_module_pcm_bwexclusive.so" }
//   pcm.held { type bwexclusive lock "/tmp/folder/held" }
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

struct ExclusivePcm {
  snd_pcm_ioplug_t io{};
  int lock = -1;
};

int Start(snd_pcm_ioplug_t*) { return 0; }
int Stop(snd_pcm_ioplug_t*) { return 0; }
snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t*) { return 0; }

int Close(snd_pcm_ioplug_t* io) {
  auto* pcm = static_cast<ExclusivePcm*>(io->private_data);
  close(pcm->lock);  // releases the lock
  delete pcm;
  return 0;
}

const snd_pcm_ioplug_callback_t kCallbacks = [] {
  snd_pcm_ioplug_callback_t c{};
  c.start = Start;
  c.stop = Stop;
  c.pointer = Pointer;
  c.close = Close;
  return c;
}();

int SetConstraints(snd_pcm_ioplug_t* io) {
  static const unsigned kAccess[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
  static const unsigned kFormats[] = {SND_PCM_FORMAT_S16_LE, SND_PCM_FORMAT_U8};
  int err;
  if ((err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1,
                                           kAccess)) < 0 ||
      (err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 2,
                                           kFormats)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1,
                                             2)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 8000,
                                             48000)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES,
                                             64, 1 << 16)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2,
                                             64)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_BUFFER_BYTES,
                                             128, 1 << 20)) < 0) {
    return err;
  }
  return 0;
}

}  // namespace

extern "C" {

SND_PCM_PLUGIN_DEFINE_FUNC(bwexclusive) {
  (void)root;
  const char* lock_path = nullptr;
  snd_config_iterator_t i, next;
  snd_config_for_each(i, next, conf) {
    snd_config_t* n = snd_config_iterator_entry(i);
    const char* id = nullptr;
    if (snd_config_get_id(n, &id) < 0) continue;
    if (!std::strcmp(id, "comment") || !std::strcmp(id, "type") ||
        !std::strcmp(id, "hint"))
      continue;
    if (!std::strcmp(id, "lock") && snd_config_get_string(n, &lock_path) >= 0)
      continue;
    return -EINVAL;
  }
  if (!lock_path) return -EINVAL;
  const std::string path =
      std::string(lock_path) +
      (stream == SND_PCM_STREAM_PLAYBACK ? ".playback" : ".capture");
  const int lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return -errno;
  if (flock(lock, LOCK_EX | LOCK_NB) < 0) {
    close(lock);
    return -EBUSY;
  }
  auto* pcm = new ExclusivePcm;
  pcm->lock = lock;
  pcm->io.version = SND_PCM_IOPLUG_VERSION;
  pcm->io.name = "Bellwarden test device held by one process";
  pcm->io.callback = &kCallbacks;
  pcm->io.private_data = pcm;
  pcm->io.poll_fd = -1;
  int err = snd_pcm_ioplug_create(&pcm->io, name, stream, mode);
  if (err < 0) {
    close(lock);
    delete pcm;
    return err;
  }
  if ((err = SetConstraints(&pcm->io)) < 0) {
    snd_pcm_ioplug_delete(&pcm->io);  // calls Close
    return err;
  }
  *pcmp = pcm->io.pcm;
  return 0;
}

SND_PCM_PLUGIN_SYMBOL(bwexclusive)

}  // extern "C"
