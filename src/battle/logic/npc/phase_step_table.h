// The turn-end steps the step walkers and the scope callbacks hand their work to, filled with the
// move follow-ups, the room scope and the scope and aura orders of the view.
#pragma once

namespace tovrane::battle::logic {

// Fills every entry of `phase_steps()`.
void install_phase_steps();

}  // namespace tovrane::battle::logic
