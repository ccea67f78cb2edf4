// The story scene's drawing into the current render target: the background (a process beneath
// the script, or the background colour), every object in priority order, the operation-guide step
// of the battle HUD and the curtain bars.
#pragma once

namespace tovrane::script {

// Draws the scene; `scale` multiplies the visual area used for the viewport (callers pass 1.0).
void scene_capture(double scale);

// One step of the battle HUD's operation-guide list, once per scene draw. The HUD installs it at
// start-up; until then it does nothing.
using OperationGuideStep = void (*)();
void set_operation_guide_step(OperationGuideStep step);
OperationGuideStep operation_guide_step_slot();
void operation_guide_step();

}  // namespace tovrane::script
