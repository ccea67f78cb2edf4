// The effect runtime as the core reaches it from below (the story scene, the 3D part of a
// scene): the shell installs it before the first frame and removes it at shutdown, after a
// last ClearAllEffects.
#pragma once

namespace tovrane::efEffect {

void InstallEffectRuntime();
// Clears every effect, then removes the runtime from the core.
void RemoveEffectRuntime();

}  // namespace tovrane::efEffect
