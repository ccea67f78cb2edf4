// Standing characters: pictures (`_stand`) and character models (`_l2d_stand`) placed at one of
// the stage positions, named "s_<character>..." so that a new picture of the same character
// takes the place of the old one. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "script/scene/objects/scene_objects.h"

namespace tovrane::script {

// A stage position: fractions of the visual area, the stand's scale and its draw priority.
struct StagePosition {
  float x = 0.0f, y = 0.0f;
  float scale = 0.0f;
  std::int32_t priority = 0;
};
// Index 1 asks for automatic placement; 0 and 1 hold zeros; an index outside 0..10 reads as 0.
inline constexpr std::int32_t kStageAutomatic = 1;
const StagePosition& stage_position(std::int32_t index);

// Places the stand picture "stand\<name>" (a ".png" or ".jpg"; without one, the file with the
// suffix "l" or "r" for the side of the screen it stands on) at the stage index, fading over
// `seconds` with the tween easing. An existing stand of that name moves there; a stand of the
// same character (names that differ from a non-letter on, or after a digit) is replaced in place
// under index 1; otherwise the stand at the position is replaced. The layer, or null.
CLayer* place_stand(const std::u16string& name, std::int32_t index, double seconds, std::int32_t easing,
                    const std::u16string& object_name);
// The same with the character model "<name>\<name>".
CL2DModel* place_l2d_stand(const std::u16string& name, std::int32_t index, double seconds, std::int32_t easing,
                           const std::u16string& object_name);

// The fade time of a stand command: 0 without the window effects, while the scene replays or
// skips, 0.3 for a negative (or not a number) time.
double stand_fade_seconds(double seconds);
// `_stand` and `_l2d_stand`: an empty name at index 1 cross-fades every stand of the class away;
// otherwise the placement, and the name becomes the current object name.
void stand_command(const std::u16string& name, std::int32_t index, double seconds, std::int32_t easing);
void l2d_stand_command(const std::u16string& name, std::int32_t index, double seconds, std::int32_t easing);

}  // namespace tovrane::script
