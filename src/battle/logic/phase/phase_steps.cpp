/*
 * Keeps one table of step callbacks for the whole program, created at the first call.
 */
#include "battle/logic/phase/phase_steps.h"

namespace tovrane::battle::logic {

phase_steps_t& phase_steps() {
  static phase_steps_t steps;
  return steps;
}

}  // namespace tovrane::battle::logic
