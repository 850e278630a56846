// ScanDtmfFile: the keys a DTMF decoder hears in a mono sound file, fed
// at the file's own rate exactly as the receiver's capture feeds it: every
// sample from the first one on, in blocks of 100 ms (the capture block at
// that rate, 1102 samples at 11025 Hz), none discarded.
//
// Threads: any; each call has its own decoder.
// Results: the failures of MonoSoundFile::Open and Read.
#pragma once

#include <string>
#include <vector>

#include "dsp/DtmfDecoder.h"
#include "dsp/DtmfKeyDecoder.h"
#include "platform/Result.h"

namespace bw {

struct DtmfFileScan {
  int rate = 0;
  std::vector<DtmfKey> keys;  // frame_start counts from the file's first sample
};

// With the first decoder and its default thresholds unless told otherwise.
Result<DtmfFileScan> ScanDtmfFile(
    const std::string& path, const DtmfThresholds& thresholds = {},
    DtmfDecoderKind kind = DtmfDecoderKind::kSpectrum);

// The samples of one capture block of 16-bit mono audio at `rate` Hz.
int CaptureBlockSamples(int rate);

}  // namespace bw
