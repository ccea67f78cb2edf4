// Test controls of the effect runtime; game code never calls them.
#pragma once

namespace tovrane::efEffect::test {

// Clears every effect (the scene manager too) and puts the table's switches, masks and the
// effect view's bytes, the scene atmosphere's records and the model buffer lock count back to
// their initial values.
void ResetEffectTable();
// Empties the sound cool-down map and puts the sound layer back as the effects' player.
void ResetSoundCooldowns();
// Resets the camera motion and its pose, easing and up vector.
void ResetEffectMotion();
// Empties the global light list (the lights themselves are the table's).
void ResetLightList();

}  // namespace tovrane::efEffect::test
