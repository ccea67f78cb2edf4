// The pointer glide's state.
#include "app/cursor_glide.h"

namespace tovrane {

CursorGlideState& CursorGlide() {
  static CursorGlideState state;
  return state;
}

void EndCursorGlide() {
  CursorGlideState& g = CursorGlide();
  const int follow = g.follow;
  g = CursorGlideState{};
  g.follow = follow;
}

}  // namespace tovrane
