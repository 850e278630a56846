// LineLevels: the sound cards' own mixer settings kept in a file, so that
// the owner's levels can be put back after the station has set its own
// ("LineLevels.dat" in the data folder during a run; any file for the
// tool's "levels save" and "levels restore").
//
// The file is text, one record a line, fields separated by tabs:
//   Bellwarden line levels 1
//   card    PCH     hw:0    HDA Intel PCH
//   volume  Master  0       playback        Mono    60
//   switch  Master  0       playback        Mono    on
//   item    Input Source    0       capture Mono    Front Mic
// A card line names the card by its stable ALSA id (then its control
// device and name, for people); the records under it name an element, its
// index, the side, the channel ("Mono", "Front Left", ...) and the value:
// a volume in the element's own units, a switch "on" or "off", the text of
// an enumerated element's chosen item.
//
// Restoring puts each record back onto its own card and element. It
// never fails on content: a card that is not there now, an element it no
// longer has, a damaged or unknown line are skipped, and the rest is
// restored. Elements whose names cannot be written in this form (a tab or
// a line break in the name) are left out of the file.
//
// Threads: one at a time per backend.
#pragma once

#include <string>
#include <string_view>

#include "platform/Status.h"
#include "platform/mixer/MixerBackend.h"

namespace bw {

struct RestoreCounts {
  int restored = 0;  // element sides and enumerations written
  int skipped = 0;   // records that could not be put back
};

// The file's text for every card of `backend` that can be read now.
std::string LineLevelsText(MixerBackend& backend);
RestoreCounts RestoreLineLevelsText(MixerBackend& backend,
                                    std::string_view text);

// SaveLevels: the text, written atomically (kCannotSaveLineLevels, path
// as %1, the reason as %2). RestoreLevels: fails only when the file cannot
// be read (kCannotReadLineLevels).
Status SaveLevels(MixerBackend& backend, const std::string& path);
Status RestoreLevels(MixerBackend& backend, const std::string& path,
                     RestoreCounts* counts = nullptr);

}  // namespace bw
