// The story scene's draw, once a frame while the script process is drawn: the scene objects, the
// log view, the two message windows with their backdrops, frames, buttons and name plates, the
// windows' text and the page-wait indicator. Main thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <string>

namespace tovrane::script {

// Draws the scene; answers 1. `MsgUpper` is changed while drawing and put back.
int story_scene_draw();

// The top-left corner of the name plates drawn at an explicit position (px, py), before the
// shadow's (2, 2) offset.
struct PlatePoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
PlatePoint explicit_plate_point(std::int32_t px, std::int32_t py, std::int32_t font_size, double scale,
                                std::int32_t visual_left, std::int32_t visual_top);

// The explicit name-plate position (x INT_MAX: none).
struct NamePlatePosition {
  std::int32_t x = INT_MAX;
  std::int32_t y = 0;
};
NamePlatePosition& name_plate_position();

// Whether the message's lines hold a character outside the text that counts as empty (text 13).
bool message_lines_worth_logging();

}  // namespace tovrane::script
