#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench/dtmf/CompareDecoder.h"

namespace bw {

namespace {

// The system adds a child's time here once the child has ended and been waited for, so a reading
// taken before pclose would miss the run.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) +
           static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The program reads a raw file; its lines "DTMF: k" are the keys.
class MultimonDecoder final : public CompareDecoder {
 public:
  explicit MultimonDecoder(std::string program)
      : program_(std::move(program)) {}
  std::string Name() const override { return "multimon-ng"; }
  int Rate() const override { return 22050; }

  DecodeRun Decode(std::span<const int16_t> samples) override {
    char path[] = "/tmp/dtmf-compare-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {false, "cannot make a temporary file", "", 0};
    const size_t bytes = samples.size() * sizeof(int16_t);
    // A short write counts as a failure too, since the program would otherwise be scored on a cut
    // recording.
    const bool written =
        write(fd, samples.data(), bytes) == static_cast<ssize_t>(bytes);
    close(fd);
    DecodeRun run;
    if (!written) {
      unlink(path);
      return {false, "cannot write the temporary file", "", 0};
    }
    const std::string command =
        "'" + program_ + "' -q -c -a DTMF -t raw '" + path + "'";
    const double start = ChildrenCpuSeconds();
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
      unlink(path);
      return {false, "cannot start " + program_, "", 0};
    }
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
      std::string_view text(line);
      // In "DTMF: 5" the prefix fills positions 0 to 5, so the key is at 6; the size test keeps
      // that index inside the line.
      if (text.starts_with("DTMF: ") && text.size() > 6) run.keys += text[6];
    }
    const int status = pclose(pipe);
    run.cpu_seconds = ChildrenCpuSeconds() - start;
    // The program opens the file by its path, so the file has to stay until pclose has seen the
    // program end.
    unlink(path);
    // Keys read before a failure are dropped, so a broken run is not scored as a poor one.
    if (status != 0) return {false, program_ + " failed", "", 0};
    return run;
  }

 private:
  std::string program_;
};

}  // namespace

std::unique_ptr<CompareDecoder> MakeMultimonDecoder(std::string program) {
  return std::make_unique<MultimonDecoder>(std::move(program));
}

}  // namespace bw
