// The story scene's waits and gates.
#include "script/state/scene_waits.h"

namespace tovrane::script {

SceneWaits& scene_waits() {
  static SceneWaits waits;
  return waits;
}

bool script_process_blocked() {
  const SceneWaits& w = scene_waits();
  return w.advance_block_time > 0.0 || w.curtain_time > 0.0 || w.link_hold != 0;
}

}  // namespace tovrane::script
