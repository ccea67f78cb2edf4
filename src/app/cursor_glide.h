// The glide of the mouse pointer toward a target: menus, the camp, the battle and the story
// engine set the target (client coordinates); the shell's GlideCursor moves the pointer a
// step every 1/60 s and ends the glide at the target or when the user takes over.
#pragma once

namespace tovrane {

struct CursorGlideState {
  int target_x = -1;  // (-1, -1): no target
  int target_y = -1;
  double current_x = -1.0;  // (-1, -1): not gliding
  double current_y = -1.0;
  int deviations = 0;         // times the pointer was not where the glide put it
  double accumulated = 0.0;   // seconds not yet spent in 1/60 s steps
  int follow = 0;             // 1 while the story's links take input, else 0
};

CursorGlideState& CursorGlide();

// Ends a glide under way (the target and the glide's position forgotten); the story's follow
// state stays.
void EndCursorGlide();

// Asks the pointer to glide to a client point.
inline void SetCursorGlideTarget(const int x, const int y) {
  CursorGlide().target_x = x;
  CursorGlide().target_y = y;
}

}  // namespace tovrane
