// Tones for the tests of the call's audio: a sine to send, its µ-law WAV
// for SIPp's rtp_stream, and the pitch of what arrived: the strongest
// frequency of its loud part.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bw {

std::vector<int16_t> Sine(double hz, double seconds, int rate = 8000,
                          double amplitude = 8000);
// A WAV file (format 7, µ-law, 8000 Hz, mono) of `samples`.
std::string UlawWav(std::span<const int16_t> samples);
// The pitch in Hz of the loud part of `samples` (blocks of 20 ms whose RMS
// exceeds `min_rms`); 0 when less than `min_seconds` of it is loud.
double LoudPitch(std::span<const int16_t> samples, int rate = 8000,
                 double min_rms = 1000, double min_seconds = 0.5);

}  // namespace bw
