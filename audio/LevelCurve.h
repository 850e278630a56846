// LevelCurve maps a slider position (0..1) to a level (0..1) along a fixed
// table of 31 points that rises slowly at first; LevelCurveInverse maps
// back. No interpolation: each gives the first table point at or above its
// argument, which is first clamped to 0..1.
#pragma once

namespace bw {

double LevelCurve(double x);
double LevelCurveInverse(double y);

}  // namespace bw
