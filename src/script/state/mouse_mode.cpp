// The process-wide mouse mode.
#include "script/state/mouse_mode.h"

namespace tovrane::script {

std::int32_t& MouseMode() {
  static std::int32_t mode = 0;
  return mode;
}

}  // namespace tovrane::script
