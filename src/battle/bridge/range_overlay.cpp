// The range overlays of skills and items: the evaluation from the player's cell, the reach, aim
// and target lists made from its candidates, the units moved out of the way while it runs, and
// the throw arrow of a thrown item.
#include "battle/bridge/range_overlay.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <tuple>

#include "battle/logic/draws/draws.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/best_scored.h"
#include "battle/unit/unit.h"
#include "data/bridge/shared_pair.h"

namespace tovrane::battle {
namespace {

using point_t = horizontal_t<int>;

// Skill ids the evaluation treats apart.
constexpr std::int32_t skill_f0 = 0x220000F0, skill_f1 = 0x220000F1, skill_f5 = 0x220000F5,
                       skill_f6 = 0x220000F6, skill_f7 = 0x220000F7, skill_fd = 0x220000FD;
constexpr std::int32_t effect_throw = 1;
constexpr std::int32_t effect_extra_cells = 55;
constexpr std::int32_t usable_item_kind = 10;
constexpr std::int32_t carried_skill_subkind = 0x21000061;
constexpr point_t no_cell = {stratum::grid_none, stratum::grid_none};
// Where a unit that may not block the evaluation waits meanwhile: far off every floor.
constexpr std::int32_t hidden_coordinate = 327670;

// Byte 82 bit 5: every unit on neither side that is out of view stands aside; no target boxes.
bool ignores_neutrals(const info::skillinf_t& skill) { return (skill.skill_flags4() & 0x20u) != 0; }
// Byte 83 bit 3: the skill aims at the units it reaches, nearest first.
bool aims_at_units(const info::skillinf_t& skill) { return (skill.bytes[83] & 0x08u) != 0; }
// Byte 84 bit 7: the player's attack stands for the skill.
bool uses_attack(const info::skillinf_t& skill) { return (skill.skill_flags5() & 0x80u) != 0; }
bool special_attack(const info::skillinf_t& skill) { return (skill.skill_flags5() & 0x40u) != 0; }
float arc_value(const info::skillinf_t& skill) { return skill.field<float>(52); }
std::int32_t range_length(const info::skillinf_t& skill) { return skill.effect_value1(); }

bool is_one_of(const std::int32_t id, std::initializer_list<std::int32_t> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

point_t position_of(const unit::unit_t& unit) {
  const h_rect_t<int> area = unit.area();
  return {area.left, area.top};
}

std::int64_t distance2(const point_t a, const point_t b) {
  const std::int64_t dx = std::int64_t{a.x} - b.x;
  const std::int64_t dy = std::int64_t{a.y} - b.y;
  return dx * dx + dy * dy;
}

// The cells of a rectangle that lie inside the grid (a cell outside it is on no floor), in row
// order; so a size from the data can never make a list larger than the grid.
void append_cells(const h_rect_t<int>& rect, cell_list& out) {
  const std::int32_t top = std::max(rect.top, 0);
  const std::int32_t bottom = std::min(rect.bottom, stratum::grid_height);
  const std::int32_t left = std::max(rect.left, 0);
  const std::int32_t right = std::min(rect.right, stratum::grid_width);
  for (std::int32_t y = top; y < bottom; ++y) {
    for (std::int32_t x = left; x < right; ++x) out.push_back({x, y});
  }
}

void sort_cells(cell_list& cells) {
  std::sort(cells.begin(), cells.end(), cell_order{});
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

bool contains(const cell_list& sorted, const point_t cell) {
  return std::binary_search(sorted.begin(), sorted.end(), cell, cell_order{});
}

// The evaluation seed: the skill id at byte 16, the ids F6, F7 and FD counting as F0.
logic::skill_rng_t evaluation_seed(const info::skillinf_t& skill) {
  const std::int32_t id = skill.linked_skill_id();
  return logic::xorshift64_init(is_one_of(id, {skill_f6, skill_f7, skill_fd}) ? skill_f0 : id);
}

// The candidate nearest the player: by its first cell, then its second, then its nearest cell.
std::size_t nearest_candidate(const std::vector<target_candidate_t>& candidates, const point_t player) {
  constexpr std::int64_t far = std::numeric_limits<std::int64_t>::max();
  const auto key = [&](const target_candidate_t& candidate) {
    const cell_list& cells = candidate.cells;
    std::int64_t nearest = far;
    for (const point_t cell : cells) nearest = std::min(nearest, distance2(cell, player));
    return std::tuple{cells.empty() ? far : distance2(cells[0], player),
                      cells.size() < 2 ? far : distance2(cells[1], player), nearest};
  };
  std::size_t best = 0;
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    if (key(candidates[i]) < key(candidates[best])) best = i;
  }
  return best;
}

class overlay_builder {
 public:
  overlay_builder(system_t& system, unit::unit_t& player, const info::skillinf_t& skill, const data::item_t* item,
                  const bool exact, const view_context_t* context)
      : system_(system), player_(player), skill_(skill), item_(item), exact_(exact), context_(context),
        at_(position_of(player)) {}

  camp::overlay_t build(stratum::floor_t& floor) {
    target_evaluation_t evaluation = evaluate();
    cell_list v = reached_cells(evaluation);
    std::vector<target_candidate_t>& candidates = evaluation.candidates;
    if (evaluation.single && candidates.size() > 1) {
      target_candidate_t kept = std::move(candidates[nearest_candidate(candidates, at_)]);
      candidates.clear();
      candidates.push_back(std::move(kept));
    }
    if (!aims_at_units(skill_)) {
      for (target_candidate_t& candidate : candidates) take_candidate(floor, candidate, candidates.size() == 1);
      x_.insert(x_.end(), v.begin(), v.end());
    } else {
      std::stable_sort(v.begin(), v.end(),
                       [&](const point_t a, const point_t b) { return distance2(a, at_) < distance2(b, at_); });
      b_ = std::move(v);
    }
    sort_cells(x_);
    sort_cells(b_);
    sort_cells(c_);
    cell_list a;
    std::copy_if(x_.begin(), x_.end(), std::back_inserter(a), [&](const point_t cell) { return !contains(b_, cell); });
    add_extra_cells(a);
    return {make_bundle(floor, a), reaches_low(a.empty() ? b_ : a)};
  }

 private:
  target_evaluation_t evaluate() {
    if (uses_attack(skill_)) {
      const unit::attack_summary_t summary = player_.attack_summary();
      const target_query_t query{&summary, &skill_, player_.dir, special_attack(skill_), evaluation_seed(skill_)};
      return system_.logic->evaluate_targets(player_, query);
    }
    return system_.logic->evaluate_throw_reach(player_, player_.dir, &skill_);
  }

  // The cells of every unit the candidates reach, for the skills that mark whole units.
  cell_list reached_cells(const target_evaluation_t& evaluation) const {
    cell_list v;
    if (!is_one_of(skill_.attack_kind(), {skill_f0, skill_f5}) ||
        !is_one_of(skill_.linked_skill_id(), {skill_f6, skill_f7, skill_fd, skill_f0})) {
      return v;
    }
    for (const target_candidate_t& candidate : evaluation.candidates) {
      for (const auto& unit : candidate.units) {
        if (unit) append_cells(unit->area(), v);
      }
    }
    sort_cells(v);
    return v;
  }

  bool in_view(const unit::unit_t& unit) const {
    return context_ == nullptr ||
           system_.logic->is_in_view(player_, context_->room, context_->sight_value, context_->sight_flag, unit);
  }

  // The reached cell nearest the player that lies on a unit the evaluation reaches.
  point_t aim_cell(const target_candidate_t& candidate) const {
    cell_list on_units;
    for (const auto& unit : candidate.units) {
      if (unit && in_view(*unit)) append_cells(unit->area(), on_units);
    }
    std::erase_if(on_units, [&candidate](const point_t cell) {
      return std::find(candidate.cells.begin(), candidate.cells.end(), cell) == candidate.cells.end();
    });
    const auto nearest = nearest_point(on_units.begin(), on_units.end(), at_);
    return nearest != on_units.end() ? *nearest : no_cell;
  }

  void take_candidate(stratum::floor_t& floor, target_candidate_t& candidate, const bool only) {
    cell_list& destination = exact_ ? x_ : b_;
    point_t aim = no_cell;
    if (only && !candidate.cells.empty() && exact_ && !candidate.units.empty()) aim = aim_cell(candidate);
    destination.insert(destination.end(), candidate.cells.begin(), candidate.cells.end());
    candidate.cells.clear();
    std::erase_if(destination, [&](const point_t cell) { return stratum::cell_at(floor, cell).flag == 0; });
    if (candidate.units.empty()) return;
    if (aim != no_cell) b_.push_back(aim);
    take_carried_skill(candidate);
    if (ignores_neutrals(skill_)) return;
    for (const auto& unit : candidate.units) {
      if (unit && is_target(*unit)) append_cells(unit->area(), c_);
    }
  }

  // An item that carries a skill of its own hits whom that skill would.
  void take_carried_skill(target_candidate_t& candidate) {
    if (item_ == nullptr || item_->info == nullptr || item_->info->type() != usable_item_kind ||
        item_->info->category() != carried_skill_subkind) {
      return;
    }
    const std::int32_t id = item_->id;
    if (id == 0 || is_one_of(id, {skill_f0, skill_f1, skill_f5, skill_f6, skill_f7, skill_fd})) return;
    const info::skillinf_t* const carried = info::skillinf_find(id);
    if (carried == nullptr) return;
    const target_query_t query{nullptr, carried, player_.dir, special_attack(*carried), logic::xorshift64_init(id)};
    target_evaluation_t again = system_.logic->evaluate_targets(player_, query);
    if (again.candidates.size() != 1 || again.candidates[0].cells.empty()) return;
    candidate.cells = std::move(again.candidates[0].cells);
    candidate.units = std::move(again.candidates[0].units);
  }

  // A reached unit gets a target box unless it is out of play, fading out or out of view.
  bool is_target(unit::unit_t& unit) const {
    const bool in_play = (!unit.second_form && !unit.ai_stopped()) || !unit.counter.expired();
    const bool fading = system_.presentation != nullptr && system_.presentation->is_actor_fading(unit.id);
    return in_play && !fading && in_view(unit);
  }

  void add_extra_cells(cell_list& a) {
    if (skill_.effect_type() != effect_extra_cells) return;
    cell_set extra;
    if (!system_.logic->extra_cells_of_skill(skill_, extra)) return;
    for (const point_t cell : extra) {
      c_.push_back(cell);
      if (!contains(b_, cell)) a.push_back(cell);
    }
    sort_cells(c_);
    sort_cells(a);
  }

  bool reaches_low(const cell_list& cells) const {
    return std::any_of(cells.begin(), cells.end(),
                       [&](const point_t cell) { return std::int64_t{cell.y} > std::int64_t{at_.y} + 1; });
  }

  camp::token_t make_bundle(stratum::floor_t& floor, const cell_list& a) const {
    auto bundle = std::make_shared<overlay_bundle_t>();
    bundle->grid = stratum::grid_lines(floor);
    if (!a.empty()) bundle->reach = stratum::point_marks(floor, a, reach_mark_colour);
    if (!b_.empty()) bundle->aim = stratum::point_marks(floor, b_, aim_mark_colour);
    if (!c_.empty()) bundle->targets = stratum::cell_boxes(floor, c_);
    return std::shared_ptr<const overlay_bundle_t>(std::move(bundle));
  }

  system_t& system_;
  unit::unit_t& player_;
  const info::skillinf_t& skill_;
  const data::item_t* item_;
  const bool exact_;
  const view_context_t* context_;
  const point_t at_;
  cell_list x_;  // reach
  cell_list b_;  // aim
  cell_list c_;  // target boxes
};

// The units moved aside for an evaluation; they are put back when the list goes, also when the
// evaluation throws.
class hidden_units_t {
 public:
  hidden_units_t() = default;
  hidden_units_t(const hidden_units_t&) = delete;
  hidden_units_t& operator=(const hidden_units_t&) = delete;
  ~hidden_units_t() { restore(); }

  void hide(const std::shared_ptr<unit::unit_t>& unit) {
    h_rect_t<int>& area = unit->has_area_t::area;
    list_.push_back({unit, area.left, area.top});
    area = {hidden_coordinate, hidden_coordinate, hidden_coordinate + unit->size, hidden_coordinate + unit->size};
  }
  void restore() {
    for (const hidden_t& hidden : list_) {
      hidden.unit->has_area_t::area = {hidden.x, hidden.y, hidden.x + hidden.unit->size,
                                       hidden.y + hidden.unit->size};
    }
    list_.clear();
  }

 private:
  struct hidden_t {
    std::shared_ptr<unit::unit_t> unit;
    std::int32_t x = 0;
    std::int32_t y = 0;
  };
  std::vector<hidden_t> list_;
};

// Moves aside every unit the skill lets no evaluation see: out of the player's view and not on
// the player's side (or, for skills that ignore them, on neither side).
void hide_units(system_t& system, unit::unit_t& player, const info::skillinf_t& skill, const view_context_t& context,
                hidden_units_t& hidden) {
  const std::uint32_t mask = ignores_neutrals(skill) ? unit::type_bits::ally_mask | unit::type_bits::enemy_mask
                                                     : unit::type_bits::ally_mask;
  std::vector<std::shared_ptr<unit::unit_t>> aside;
  for (const auto& [id, unit] : system.units) {
    if (!unit || (unit->type & mask) != 0) continue;
    if (!system.logic->is_in_view(player, context.room, context.sight_value, context.sight_flag, *unit)) {
      aside.push_back(unit);
    }
  }
  for (const auto& unit : aside) hidden.hide(unit);
}

using overlay_maker = camp::overlay_t (*)(system_t&, const info::skillinf_t&, const data::item_t*,
                                          const view_context_t*);

camp::overlay_t run_with_hiding(system_t& system, const info::skillinf_t& skill, const data::item_t* item,
                                const overlay_maker make) {
  const std::shared_ptr<unit::unit_t> player = system.player();
  if (!player || system.logic == nullptr) return {};
  const std::optional<view_context_t> context = player_view_context(system, *player);
  const view_context_t* const view = context ? &*context : nullptr;
  hidden_units_t hidden;
  if (view != nullptr && (ignores_neutrals(skill) || aims_at_units(skill))) {
    hide_units(system, *player, skill, *view, hidden);
  }
  camp::overlay_t out = make(system, skill, item, view);
  hidden.restore();
  return out;
}

camp::overlay_t build_inexact(system_t& system, const info::skillinf_t& skill, const data::item_t* item,
                              const view_context_t* context) {
  return build_range_overlay(system, skill, item, false, context);
}

// The throw's length in cells for the facing; diagonal and downward throws look shorter or
// longer on the tilted floor, so their lengths are fitted.
float throw_length(const std::int32_t facing, const bool near, const float len) {
  switch (facing) {
    case 0: return near ? std::min(len, 4.0f) : len * 0.8f;
    case 1:
    case 7: return near ? std::min(len, 4.0f) : len;
    case 3:
    case 5: return near ? std::min(len, 3.75f) : len;
    case 4: return near ? std::min(len, 3.75f) : len * 1.2f;
    default: return len;
  }
}

}  // namespace

std::optional<view_context_t> player_view_context(system_t& system, unit::unit_t& player) {
  if (!system.floor.floor) return std::nullopt;
  const std::int32_t room = stratum::grid_room_at(*system.floor.floor, position_of(player)).first;
  unit::sight_t sight;
  player.sight(sight);
  if (room != -1 && !sight.whole_floor) return std::nullopt;
  return view_context_t{room, sight.range, sight.whole_floor};
}

camp::overlay_t build_range_overlay(system_t& system, const info::skillinf_t& skill, const data::item_t* item,
                                    const bool exact, const view_context_t* context) {
  const std::shared_ptr<unit::unit_t> player = system.player();
  if (!player || system.logic == nullptr || !system.floor.floor) return {};
  return overlay_builder(system, *player, skill, item, exact, context).build(*system.floor.floor);
}

camp::overlay_t item_overlay_with_arrow(system_t& system, const info::skillinf_t& skill, const data::item_t* item,
                                        const view_context_t* context) {
  camp::overlay_t out = build_range_overlay(system, skill, item, true, context);
  const std::shared_ptr<unit::unit_t> player = system.player();
  if (skill.effect_type() != effect_throw || !player || !out.token || system.presentation == nullptr) return out;
  const std::int32_t facing = player->dir;
  const stratum::grid_offset offset = stratum::dir_offset(facing);
  const float arc = arc_value(skill);
  const bool near = std::fabs(arc) < 1.0f;
  const float len = throw_length(facing, near, static_cast<float>(range_length(skill)) - (near ? 0.9f : 0.15f));
  const point_t at = position_of(*player);
  const auto world = [&](const float scale) {
    return stratum::fpoint_to_world({static_cast<float>(at.x) + static_cast<float>(offset.dx) * scale,
                                     static_cast<float>(at.y) + static_cast<float>(offset.dy) * scale});
  };
  const float width = (near ? 0.75f : 1.5f) * 5.0f;
  const float bend = std::pow(arc, 0.8333333f);
  // A negative arc has no real power: it draws as the flattest arc, like a small one.
  const float arrow_arc = std::isfinite(bend) && bend >= 0.01f ? bend : 0.01f;
  camp::token_t arrow = system.presentation->make_arrow(world(0.35f), world(len), width, arrow_arc, 3.75f);
  out.token = camp::make_shared_pair(std::move(out.token), std::move(arrow));
  if (facing >= 3 && facing <= 5) out.low_reach = true;
  return out;
}

camp::overlay_t skill_range_overlay(system_t& system, const info::skillinf_t& skill) {
  return run_with_hiding(system, skill, nullptr, build_inexact);
}

camp::overlay_t item_range_overlay(system_t& system, const info::skillinf_t& skill, const data::item_t* item) {
  return run_with_hiding(system, skill, item, item_overlay_with_arrow);
}

}  // namespace tovrane::battle
