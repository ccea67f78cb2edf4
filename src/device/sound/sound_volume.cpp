// Gain and volume conversions.
#include "device/sound/sound_volume.h"

#include <algorithm>
#include <cmath>

namespace tovrane {
namespace {
// One unit in the last place above 3320, so that exact decades (0.001 -> -9960) do not fall
// one short after the logarithm's rounding.
constexpr double kVolumePerDecade = 3320.0000000000005;
}  // namespace

LONG GainToVolume(double gain) {
  if (!(gain > 0.0)) return -10000;
  if (gain >= 1.0) return 0;
  const double volume = std::trunc(kVolumePerDecade * std::log10(gain));
  return static_cast<LONG>(std::clamp(volume, -10000.0, 0.0));
}

double VolumeToGain(LONG volume) {
  if (volume < -9999) return 0.0;
  return std::clamp(std::pow(10.0, volume / 100.0 / 33.2), 0.0, 1.0);
}

}  // namespace tovrane
