// The floor object's grid overlays. Each operation returns the live overlay equal to the one
// asked for, or makes a new one and remembers it weakly; a caller keeps an overlay shown for as
// long as it holds the returned pointer. Cache lists are searched from the front and lose their
// expired entries on the way.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/stratum/grid_types.h"
#include "battle/stratum/overlays/box_overlay.h"
#include "battle/stratum/overlays/enclosed_frame.h"
#include "battle/stratum/overlays/line_overlays.h"
#include "battle/stratum/overlays/ray_sets.h"

namespace tovrane::stratum {

class floor_t;

// The whole floor's grid lines.
std::shared_ptr<implement_t::grid_line_t> grid_lines(floor_t& floor);
// Square marks on the cells (equal: same colour, same cells in the same order).
std::shared_ptr<implement_t::raw_grid_pts_t> point_marks(floor_t& floor, std::vector<horizontal_t<int>> cells,
                                                          D3DCOLOR colour);
// Pulsing filled boxes on the cells.
std::shared_ptr<implement_t::raw_grid_box_t> cell_boxes(floor_t& floor, std::vector<horizontal_t<int>> cells);
// A ray of squares from the start (not marked) in the direction, drawn after the other lines.
std::shared_ptr<implement_t::raw_grid_dir_t> dir_ray(floor_t& floor, horizontal_t<int> start, std::int32_t direction,
                                                      D3DCOLOR colour);
// The rays a rectangle faces in the direction.
std::shared_ptr<implement_t::grid_dir_t> make_grid_dir(floor_t& floor, const h_rect_t<int>& rect,
                                                        std::int32_t direction);
// The four diagonals from the rectangle's corners.
std::shared_ptr<implement_t::grid_oblique_t> grid_oblique_get(floor_t& floor, const h_rect_t<int>& rect);
// The frame around the rectangle; making one drops the entries of frames that have gone.
std::shared_ptr<implement_t::grid_enclosed_t> grid_enclosed_get(floor_t& floor, const h_rect_t<int>& rect);

}  // namespace tovrane::stratum
