// The curtain's clock and closing flag, set by `_curtain` and counted down by the script process;
// the scene draw shows the bars from them. A small holder until the script process's own scene
// state carries them.
#pragma once

namespace tovrane::script {

struct CurtainState {
  double curtain_time = 0.0;  // seconds during which no script step runs
  bool closing = false;
};
CurtainState& curtain_state();

}  // namespace tovrane::script
