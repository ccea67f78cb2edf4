// The player's radar touch along the action's path and the thrown item's flight.
#include "battle/logic/resolver/item_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "battle/logic/action_context.h"
#include "battle/logic/geometry/free_cell.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/resolver_orders.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/resolver/target_helpers.h"
#include "battle/logic/rolls/config_rolls.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

namespace {

// Works out two after-effects of a resolved action from one shared item_steps_t and stores them in
// its act order. touch_radar joins the focus cells with a line of cells from the user, reveals the
// traps there and appends the cells as a suborder. fly_thrown_item picks a landing cell, settles
// the outcome, takes the flight time from the final cell, and then moves the item or removes it
// from the floor. Both read the action's subjects and the outcome code, so these must be settled
// first.
constexpr std::int32_t item_use_effect = 1;
constexpr std::int32_t attack_effect = 2;
constexpr std::uint8_t radar_touch_bit = 0x10;     // byte 86
constexpr std::uint8_t straight_line_bit = 0x40;   // byte 34 of an attack row
constexpr std::int32_t item_broke_text = 250;
constexpr std::int32_t thrower_passive = 128;
constexpr std::int32_t breakable_category = 0x21000061;
constexpr float line_sample_step = 0.25f;

bool is_player(const item_steps_t& steps) { return steps.system.player().get() == &steps.user; }

// Rectangles are half-open, with right and bottom outside: the cell (3, 4) is left 3, top 4, right
// 4, bottom 5.
bool is_one_cell(const h_rect_t<int>& rect) { return rect.right - rect.left == 1 && rect.bottom - rect.top == 1; }

// Two cells on one row, column or diagonal.
bool on_one_line(horizontal_t<int> a, horizontal_t<int> b) {
  // Widening to 64 bits before subtracting avoids overflow. From (2, 3) to (5, 6) both differences
  // are 3, a diagonal; to (5, 5) they are 3 and 2, so no line.
  const std::int64_t dx = std::llabs(std::int64_t{b.x} - a.x);
  const std::int64_t dy = std::llabs(std::int64_t{b.y} - a.y);
  return dx == 0 || dy == 0 || dx == dy;
}

// The straight radar line: the cells between the user and the one focus cell, when the skill
// allows it and they lie on one line; none answers false.
bool add_straight_line(const item_steps_t& steps, std::vector<horizontal_t<int>>& line) {
  const info::skillinf_t& skill = *steps.request.skill;
  const h_rect_t<int>& focus = steps.action.focus_area;
  const h_rect_t<int> user_area = steps.user.area();
  // Each refusal here makes radar_cells fall back to the sampled lines. The walk below heads for
  // the rectangle, so focus_cells must name that same cell.
  if (rect_gap_distance(user_area, focus) <= 1 || skill.effect_type() != attack_effect ||
      (skill.bytes[34] & straight_line_bit) == 0 || steps.user.size != 1 || !is_one_cell(focus) ||
      steps.focus_cells.size() != 1 || steps.focus_cells.front() != stratum::grid_index({focus.left, focus.top})) {
    return false;
  }
  const horizontal_t<int> from{user_area.left, user_area.top};
  const horizontal_t<int> to{focus.left, focus.top};
  if (!on_one_line(from, to)) return false;
  const double dx = static_cast<double>(to.x) - from.x;
  const double dy = static_cast<double>(to.y) - from.y;
  const stratum::grid_offset step = stratum::dir_offset(stratum::direction_of(dx, dy));
  if (step == stratum::grid_offset{0, 0}) return true;
  const std::int32_t count = cell_distance(from, to);
  // Both ends are left out: with a count of 3 and a step of (1, 1) from (2, 2), only (3, 3) and
  // (4, 4) are added.
  for (std::int32_t k = 1; k < count; ++k) line.push_back({from.x + k * step.dx, from.y + k * step.dy});
  return true;
}

// The sampled lines from the user's centre to every focus cell, every quarter cell.
void add_sampled_lines(const item_steps_t& steps, std::vector<horizontal_t<int>>& line) {
  const stratum::grid_fpoint centre = stratum::grid_rect_center(steps.user.area());
  for (const std::int32_t cell : steps.focus_cells) {
    const stratum::grid_fpoint to = stratum::grid_point_to_float(stratum::grid_cell_from_index(cell));
    const float dx = to.x - centre.x;
    const float dy = to.y - centre.y;
    const float length = vec2_length(dx, dy);
    // A focus cell right on the centre would divide by zero, and an infinite length would keep the
    // loop below from ending. The negated test also skips NaN.
    if (!(length > 0.0f) || !std::isfinite(length)) continue;
    // The end point is not sampled, as the focus cell is already in the list. A length of 1 gives
    // samples at 0.25, 0.5 and 0.75; radar_cells removes repeated cells.
    for (float at = line_sample_step; at < length; at += line_sample_step) {
      line.push_back(stratum::float_to_grid_point({centre.x + dx / length * at, centre.y + dy / length * at}));
    }
  }
}

// The focus cells with the line cells outside the user's own area, sorted and unique.
std::vector<std::int32_t> radar_cells(const item_steps_t& steps) {
  std::vector<horizontal_t<int>> line;
  if (!add_straight_line(steps, line)) add_sampled_lines(steps, line);
  std::vector<std::int32_t> cells = steps.focus_cells;
  const h_rect_t<int> own = steps.user.area();
  for (const horizontal_t<int> cell : line) {
    const bool inside = cell.x >= own.left && cell.x < own.right && cell.y >= own.top && cell.y < own.bottom;
    const stratum::grid_no index = stratum::grid_index(cell);
    if (!inside && index != stratum::grid_no_none) cells.push_back(index);
  }
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  return cells;
}

void reveal_hidden_traps(const item_steps_t& steps, const std::vector<std::int32_t>& cells) {
  for (const std::int32_t cell : cells) {
    for (const std::shared_ptr<unit::lower_t>& object : steps.system.cells.objects_at_cell(cell)) {
      if (object) reveal_trap(steps.action, *object);
    }
  }
}

}  // namespace

bool is_item_use(const action_context_t& request) {
  return request.skill != nullptr && request.skill->effect_type() == item_use_effect;
}

void touch_radar(const item_steps_t& steps) {
  const info::skillinf_t* const skill = steps.request.skill;
  if (skill == nullptr || !is_player(steps) || !steps.took_place || (skill->bytes[86] & radar_touch_bit) == 0 ||
      !steps.focus_chosen) {
    return;
  }
  // While the used floor item still exists, the touch needs a hit: this is the reverse of the
  // hit_unit test in fly_thrown_item, and the two must change together.
  if (is_item_use(steps.request) && !steps.request.item_object.expired() &&
      (steps.action.subjects.empty() || steps.outcome == 1)) {
    return;
  }
  const std::vector<std::int32_t> cells = radar_cells(steps);
  reveal_hidden_traps(steps, cells);
  add_touch_ladar_so(steps.action, std::vector<std::uint32_t>(cells.begin(), cells.end()));
}

namespace {

// Where a thrown item lands in a wider focus: on the facing's kind of line from the start cell
// first, then nearest by steps, then nearest to the user's centre; the first of equals (rows top
// to bottom, cells left to right) wins.
horizontal_t<int> landing_cell(const h_rect_t<int>& focus, horizontal_t<int> start, stratum::grid_fpoint centre,
                               std::int32_t facing) {
  if (is_one_cell(focus)) return {focus.left, focus.top};
  // The defaulted comparison goes through the members as declared, so their order is the priority
  // of the criteria.
  struct rank_t {
    std::int32_t off_line;
    std::int64_t steps;
    double square;
    auto operator<=>(const rank_t&) const = default;
  };
  horizontal_t<int> best{focus.left, focus.top};
  // An off_line of 2 ranks behind any real cell, so the first cell visited replaces it; an empty
  // focus keeps its top left corner.
  rank_t best_rank{2, 0, 0.0};
  for (std::int32_t y = focus.top; y < focus.bottom; ++y) {
    for (std::int32_t x = focus.left; x < focus.right; ++x) {
      const std::int64_t dx = std::llabs(std::int64_t{x} - start.x);
      const std::int64_t dy = std::llabs(std::int64_t{y} - start.y);
      // Even facings favour the start cell's row and column, odd ones its diagonals. With start
      // (5, 5) and an even facing, (5, 7) beats (6, 6) though both are 2 steps away. The start
      // cell is on line either way, so it wins whenever the focus covers it.
      const bool on_line = facing % 2 == 0 ? (dx == 0 || dy == 0) : dx == dy;
      const double cx = static_cast<double>(x) - centre.x;
      const double cy = static_cast<double>(y) - centre.y;
      const rank_t rank{on_line ? 0 : 1, dx + dy, cx * cx + cy * cy};
      if (rank < best_rank) {
        best = {x, y};
        best_rank = rank;
      }
    }
  }
  return best;
}

// The cell a floor item comes down on near the landing cell: the landing cell when the item
// already lies there and it takes it, else a free cell around it, else the start cell.
found_cell_t come_down_cell(const item_steps_t& steps, const unit::litem_t& item, horizontal_t<int> landing,
                            horizontal_t<int> start) {
  const std::int32_t own_id = item.id;
  // Without this filter the item could block its own cell. The query holds only the filter's
  // address, so it must not be used after this function returns.
  const unit::lower_predicate others = [own_id](const unit::lower_t& object) { return object.id != own_id; };
  placement_query_t query;
  query.mode = item.info != nullptr ? item.info->type() : 0;
  query.master_id = item.info != nullptr ? item.info->id() : 0;
  query.size = item.info != nullptr ? std::max(1, item.info->field<std::int32_t>(16)) : 1;
  query.battle = &steps.system;
  query.object_filter = &others;
  if (item.x == landing.x && item.z == landing.y && is_cell_placeable(query, landing)) {
    return {landing.x, landing.y, true};
  }
  const found_cell_t near = find_free_cell_ring(landing, steps.user.dir, query);
  if (near.found) return near;
  // The start cell is the last resort; when it cannot take the item either, found is false and the
  // caller records no_cell.
  return {start.x, start.y, is_cell_placeable(query, start)};
}

bool is_breakable(const unit::litem_t& item) {
  if (item.info == nullptr) return false;
  const std::int32_t kind = item.info->type();
  return kind >= 6 && kind <= 10 && item.info->category() == breakable_category;
}

// The share of the throw range flown: the longer axis from the user's centre to the cell.
double flight_time(const info::skillinf_t& skill, stratum::grid_fpoint centre, horizontal_t<int> cell) {
  const float first_speed = skill.field<float>(52);
  const std::int32_t range = skill.effect_value1();
  // A first speed of 0.01 or less, or NaN, gives the full time of 1. So does a range that is not
  // positive, which keeps zero out of the division.
  if (!(first_speed > 0.01f) || range <= 0) return 1.0;
  const double d =
      std::max(std::fabs(static_cast<double>(cell.x) - centre.x), std::fabs(static_cast<double>(cell.y) - centre.y));
  // From centre (2, 2) to cell (5, 3) the longer axis is 3, so a range of 6 gives 0.5; beyond the
  // range the result stays at 1.
  return std::min(1.0, d / range);
}

}  // namespace

void fly_thrown_item(const item_steps_t& steps) {
  if (!is_item_use(steps.request)) return;
  const std::shared_ptr<unit::litem_t> item = steps.request.item_object.lock();
  if (!item) return;
  const info::skillinf_t& skill = *steps.request.skill;
  const stratum::grid_fpoint centre = stratum::grid_rect_center(steps.action.user_area);
  act::flight_record_t record;
  record.object = item->id;
  record.start_cell = stratum::float_to_grid_point(centre);
  record.landing_cell = landing_cell(steps.action.focus_area, record.start_cell, centre, steps.user.dir);
  // The distance is measured to the landing cell and stays so if the item comes down elsewhere,
  // while the time uses the final cell.
  record.distance = vec2_length(static_cast<float>(record.landing_cell.x) - centre.x,
                                static_cast<float>(record.landing_cell.y) - centre.y);
  record.handle = steps.request.item_handle;
  record.first_speed = skill.field<float>(52);
  record.second_speed = skill.field<float>(56);
  record.passive = steps.user.has_passive(thrower_passive);
  record.final_cell = record.landing_cell;
  if (!steps.action.subjects.empty() && steps.outcome != 1) {
    record.outcome = act::flight_record_t::hit_unit;
  } else {
    const found_cell_t down = come_down_cell(steps, *item, record.landing_cell, record.start_cell);
    if (!down.found) {
      record.outcome = act::flight_record_t::no_cell;
    } else if (is_breakable(*item) && roll_config_chance(1) != 0) {
      // The chance is rolled only for a breakable item that has a cell to come down on; other
      // throws make no such call.
      record.outcome = act::flight_record_t::broke;
    } else {
      // The outcome is left as the record was created, which has to be landed for the branch below
      // to move the item.
      record.final_cell = {down.x, down.y};
    }
  }
  record.time = flight_time(skill, centre, record.final_cell);
  if (record.outcome == act::flight_record_t::landed) {
    item->x = record.final_cell.x;
    item->z = record.final_cell.y;
    steps.system.cells.bump();
  } else {
    if (record.outcome == act::flight_record_t::broke) {
      record.lines.push_back(compose_bt_line(item_broke_text, [&item](bt_message_t& message) {
        unit::append_lower_name(message, *item);
      }));
    }
    steps.system.remove_floor_object(item->id);
  }
  steps.action.flights.push_back(std::move(record));
}

}  // namespace tovrane::battle::logic
