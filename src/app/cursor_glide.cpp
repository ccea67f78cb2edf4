// The pointer glide's state.
#include "app/cursor_glide.h"

namespace tovrane {

CursorGlideState& CursorGlide() {
  static CursorGlideState state;
  return state;
}

}  // namespace tovrane
