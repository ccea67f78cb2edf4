// The running battle's pointer pick each core step: the cursor refreshed, unprojected with the
// view of the last 3D draw onto the floor, and related to the player; a left click over the
// screen marks the pointer clicked.
#include "battle/stratum/grid_types.h"
#include "battle/system/floor_pick.h"
#include "battle/system/main.h"
#include "battle/turn/turn_keys.h"
#include "battle/unit/unit.h"
#include "core/input/input_cursor.h"
#include "core/scene3d/render_state.h"

namespace tovrane::battle {

void main_t::pick_floor_point(const inputter::state_t& state, unit::unit_t* const player) {
  floor_pick_input_t input;
  if (input_info::input_inf_t* const cursor = state.cursor) {
    const std::uint32_t revision = cursor->cursor_revision;
    if (cursor->refresh_count != cursor_mark) {
      cursor_mark = cursor->refresh_count;
      cursor->cursor.update();
    }
    pointer.cursor_moved = cursor->cursor_revision != revision;
    input.cursor = cursor->cursor.value.first;
    input.inside = cursor->cursor.value.second;
  } else {
    input.cursor = {pointer.x, pointer.y};
    pointer.cursor_moved = false;
  }
  const core::view_t& view = core::view_record().current;
  input.viewport = view.viewport;
  input.view_projection = view.view_projection_world;
  input.grid_width = stratum::grid_width;
  input.grid_height = stratum::grid_height;
  if (player != nullptr) input.player = player->area();

  pick = pick_floor(input);
  pointer.x = pick.screen.x;
  pointer.y = pick.screen.y;
  pointer.cell = pick.cell;
  pointer.direction = static_cast<float>(pick.direction);
  // A click on the floor: the left button went down over the screen in this step.
  pointer.clicked = pick.on_screen && keys != nullptr && keys->mouse_pressed(mouse_left);
}

}  // namespace tovrane::battle
