// Linear gain and DirectSound volume (hundredths of a decibel): about -10 dB per halving, the
// scale every volume control of the game shares.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane {

// -10000 for gain <= 0, 0 for gain >= 1, else trunc(3320 x log10(gain)) within -10000..0.
LONG GainToVolume(double gain);
// The inverse: 10^(volume / 100 / 33.2) within 0..1, and 0 below -9999.
double VolumeToGain(LONG volume);

}  // namespace tovrane
