// The floor's overlay operations over its caches.
#include "battle/stratum/overlays/grid_overlays.h"

#include <iterator>

#include "battle/stratum/floor.h"
#include "core/node/pre_shared.h"

namespace tovrane::stratum {
namespace {

constexpr std::int32_t ray_priority = 1;  // rays draw after the grid and the marks

// The first live overlay that matches, erasing the expired entries met before it.
template <class T, class Match>
std::shared_ptr<T> find_live(std::vector<std::weak_ptr<T>>& cache, const Match& match) {
  for (auto entry = cache.begin(); entry != cache.end();) {
    std::shared_ptr<T> live = entry->lock();
    if (!live) {
      entry = cache.erase(entry);
    } else if (match(*live)) {
      return live;
    } else {
      ++entry;
    }
  }
  return nullptr;
}

// The cached overlay that matches, or a new one made with the arguments and remembered.
template <class T, class Match, class... Args>
std::shared_ptr<T> find_or_make(std::vector<std::weak_ptr<T>>& cache, const Match& match, Args&&... args) {
  if (std::shared_ptr<T> live = find_live(cache, match)) return live;
  std::shared_ptr<T> made = pre_shared::make<T>(std::forward<Args>(args)...);
  cache.push_back(made);
  return made;
}

}  // namespace

std::shared_ptr<implement_t::grid_line_t> grid_lines(floor_t& floor) {
  if (std::shared_ptr<implement_t::grid_line_t> live = floor.overlays.grid_line.lock()) return live;
  std::shared_ptr<implement_t::grid_line_t> made = pre_shared::make<implement_t::grid_line_t>(floor);
  floor.overlays.grid_line = made;
  return made;
}

std::shared_ptr<implement_t::raw_grid_pts_t> point_marks(floor_t& floor, std::vector<horizontal_t<int>> cells,
                                                          const D3DCOLOR colour) {
  const auto equal = [&](const implement_t::raw_grid_pts_t& marks) {
    return marks.colour == colour && marks.cells == cells;
  };
  return find_or_make(floor.overlays.point_marks, equal, floor, std::move(cells), colour);
}

std::shared_ptr<implement_t::raw_grid_box_t> cell_boxes(floor_t& floor, std::vector<horizontal_t<int>> cells) {
  const auto equal = [&](const implement_t::raw_grid_box_t& boxes) { return boxes.cells == cells; };
  return find_or_make(floor.overlays.cell_boxes, equal, floor, std::move(cells), implement_t::cell_box_colour);
}

std::shared_ptr<implement_t::raw_grid_dir_t> dir_ray(floor_t& floor, const horizontal_t<int> start,
                                                      const std::int32_t direction, const D3DCOLOR colour) {
  const auto equal = [&](const implement_t::raw_grid_dir_t& ray) {
    return ray.colour == colour && ray.direction == direction && ray.start == start;
  };
  return find_or_make(floor.overlays.rays, equal, floor, start, direction, colour, ray_priority);
}

std::shared_ptr<implement_t::grid_dir_t> make_grid_dir(floor_t& floor, const h_rect_t<int>& rect,
                                                        const std::int32_t direction) {
  const auto equal = [&](const implement_t::grid_dir_t& rays) {
    return rays.direction == direction && rays.rect == rect;
  };
  return find_or_make(floor.overlays.facing_rays, equal, floor, rect, direction);
}

std::shared_ptr<implement_t::grid_oblique_t> grid_oblique_get(floor_t& floor, const h_rect_t<int>& rect) {
  const auto equal = [&](const implement_t::grid_oblique_t& rays) { return rays.rect == rect; };
  return find_or_make(floor.overlays.diagonals, equal, floor, rect);
}

std::shared_ptr<implement_t::grid_enclosed_t> grid_enclosed_get(floor_t& floor, const h_rect_t<int>& rect) {
  std::weak_ptr<implement_t::grid_enclosed_t>& entry = floor.overlays.frames[rect];
  if (std::shared_ptr<implement_t::grid_enclosed_t> live = entry.lock()) return live;
  std::shared_ptr<implement_t::grid_enclosed_t> made = pre_shared::make<implement_t::grid_enclosed_t>(floor, rect);
  entry = made;
  std::erase_if(floor.overlays.frames, [](const auto& frame) { return frame.second.expired(); });
  return made;
}

}  // namespace tovrane::stratum
