#include "audio/LevelCurve.h"

#include <algorithm>

namespace bw {

namespace {

struct Point {
  double x, y;
};

constexpr Point kCurve[] = {
    {0.0, 0.0},     {0.033, 0.041}, {0.067, 0.083}, {0.1, 0.092},
    {0.133, 0.101}, {0.167, 0.111}, {0.2, 0.122},   {0.233, 0.134},
    {0.267, 0.146}, {0.3, 0.158},   {0.333, 0.171}, {0.367, 0.189},
    {0.4, 0.206},   {0.433, 0.226}, {0.467, 0.247}, {0.5, 0.269},
    {0.533, 0.291}, {0.567, 0.317}, {0.6, 0.344},   {0.633, 0.378},
    {0.667, 0.412}, {0.7, 0.452},   {0.733, 0.491}, {0.767, 0.542},
    {0.8, 0.594},   {0.833, 0.649}, {0.867, 0.703}, {0.9, 0.771},
    {0.933, 0.839}, {0.967, 0.919}, {1.0, 1.0},
};

}  // namespace

double LevelCurve(double x) {
  x = std::clamp(x, 0.0, 1.0);
  for (const Point& p : kCurve) {
    // A position of 0.05 passes 0.033, stops at 0.067 and gives 0.083.
    if (p.x >= x) return p.y;
  }
  // Only NaN gets here, as the last entry stops every other clamped value.
  return 1.0;
}

double LevelCurveInverse(double y) {
  y = std::clamp(y, 0.0, 1.0);
  for (const Point& p : kCurve) {
    if (p.y >= y) return p.x;
  }
  return 1.0;
}

}  // namespace bw
