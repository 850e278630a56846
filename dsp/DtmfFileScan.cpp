#include "dsp/DtmfFileScan.h"

#include <algorithm>

#include "dsp/MonoSoundFile.h"

namespace bw {

// 100 ms of 16-bit samples, rounded down to an even byte count, is rate / 10
// samples (at least one); in 64 bits, since a file may claim any rate.
int CaptureBlockSamples(int rate) {
  return static_cast<int>(
      std::max<int64_t>(1, (2 * static_cast<int64_t>(rate) / 10) / 2));
}

Result<DtmfFileScan> ScanDtmfFile(const std::string& path,
                                  const DtmfThresholds& thresholds,
                                  DtmfDecoderKind kind) {
  Result<MonoSoundFile> file = MonoSoundFile::Open(path);
  if (!file.IsOk()) return file.Error();
  DtmfFileScan scan;
  scan.rate = file->rate();
  const int block = CaptureBlockSamples(scan.rate);
  const std::unique_ptr<DtmfKeyDecoder> decoder = MakeDtmfDecoder(kind);
  decoder->Init(scan.rate, block, thresholds.tolerance_pct, thresholds.twist_db,
                thresholds.sn_db);
  // How the stream is cut into calls does not change what the decoder finds;
  // reads stay small even for a file that claims an absurd rate.
  std::vector<int16_t> samples(std::min(block, 1 << 16));
  for (;;) {
    Result<size_t> got = file->Read(samples);
    if (!got.IsOk()) return got.Error();
    if (*got == 0) break;
    for (const DtmfKey& key : decoder->Feed(std::span(samples).first(*got))) {
      scan.keys.push_back(key);
    }
  }
  return scan;
}

}  // namespace bw
