// The bands of the streak remap, tried in order; the first matching row decides.
#include "core/services/streak_remap.h"

namespace tovrane::core {
namespace {

struct band_t {
  bool below;          // matches x <= limit, else x >= limit
  double limit;
  double from_low, from_high;
  double to_low, to_high;
  std::uint32_t threshold;  // the streak that counts; 0 never counts
};

constexpr band_t kBands[] = {
    {true, 0.15, 0.0, 0.15, 0.0, 0.175, 1},   {false, 0.85, 0.85, 1.0, 0.825, 1.001, 1},
    {true, 0.3, 0.15, 0.3, 0.149, 0.325, 2},  {false, 0.7, 0.7, 0.85, 0.675, 0.851, 2},
    {true, 0.45, 0.3, 0.45, 0.299, 0.475, 0}, {false, 0.55, 0.55, 0.7, 0.525, 0.701, 0},
};
constexpr std::uint32_t kMiddleThreshold = 3;  // 0.45 < x < 0.55 stays as it is

}  // namespace

bool remap_streak_chance(double& probability, const std::uint32_t streak) {
  const double x = probability;
  for (const band_t& band : kBands) {
    if (band.below ? x > band.limit : x < band.limit) continue;
    probability = (x - band.from_low) / (band.from_high - band.from_low) * (band.to_high - band.to_low) + band.to_low;
    return band.threshold != 0 && streak >= band.threshold;
  }
  return streak >= kMiddleThreshold;
}

}  // namespace tovrane::core
