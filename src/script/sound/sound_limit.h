// Finding a live sound by its name, and the one volume limit over every live sound that the
// silent run-ahead and the disguise window lower to silence and later put back.
#pragma once

#include <string>

#include "device/sound/direct_sound.h"

namespace tovrane::script {

// The newest live sound named exactly `name` (code units compared, case counts), or null; no
// reference is taken, so the sound stays valid only while its owner keeps it.
DSSound* DSSound_Find(const std::u16string& name);

// Sets the device's maximum and gives every live sound whose own maximum differs the limit as
// its own, with its volume applied again. Without a device only the pending limit is kept (a
// device made later still starts at 0).
void DSSound_SetVolumeLimit(LONG limit);

// The current limit: the device's maximum, or the pending limit without a device.
LONG DSSound_VolumeLimit();

namespace test {
void ResetPendingVolumeLimit();
}  // namespace test

}  // namespace tovrane::script
