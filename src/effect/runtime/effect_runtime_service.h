// The effect runtime as the core reaches it from below (the story scene, the 3D part of a
// scene): the shell installs it before the first frame and removes it at shutdown, after a
// last ClearAllEffects.
#pragma once

namespace tovrane::efEffect {

// Also adds the scene atmosphere's script commands (`_Scene...`) to the script module, before
// the story engine makes its state.
void InstallEffectRuntime();
// Clears every effect, then removes the runtime from the core.
void RemoveEffectRuntime();

}  // namespace tovrane::efEffect
