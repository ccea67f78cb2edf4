/*
 * Turns one struck target into new units of other kinds and queues what is shown of it. The three
 * entry points, each doing nothing unless the snapshot holds a unit and the matching request,
 * share one path: park the target's area, find a free cell, summon, set the HP, add the new unit
 * to the act order, then mark the target gone and queue the erasing of its figure. A counter owned
 * by the spawn scope ties the summon requests to that erase order. Nothing is marked or queued
 * unless at least one unit was made. The target's area is back in place before the log lines are
 * built.
 */
#include "battle/logic/resolver/spawns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/subject_ref.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/geometry/free_cell.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/resolver_orders.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/logic/unit_sides.h"
#include "battle/system/services.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

namespace {

constexpr std::int32_t successor_text = 170;
constexpr std::int32_t split_text = 163;
constexpr std::int32_t replacement_text = 113;
constexpr std::int32_t sound_number_field = 20;  // of the replacement's skill row

// Zero or less counts as 1, so the rectangles and loops built from a size never collapse.
std::int32_t kind_size(const info::unitinf_t& kind) { return std::max(1, kind.field<std::int32_t>(16)); }

// The target moved out of the way of the searches for one spawn call; put back on leaving.
class spawn_scope_t {
 public:
  // `size_` is built from `area_`, so the two members must stay declared in that order, and both
  // are read before the body overwrites the target's area. An area 3 wide at (5, 7) is parked as
  // {0, 0, 3, 3}.
  explicit spawn_scope_t(unit::unit_t& target)
      : target_(target), area_(target.area()), size_(std::max(1, area_.right - area_.left)) {
    target_.has_area_t::area = {0, 0, size_, size_};
  }
  // Runs on every way out, early returns included, so a failed spawn leaves the target where it
  // stood. While the scope lives, the real position must be read from `cell()` or `area()`, not
  // from the target.
  ~spawn_scope_t() { target_.has_area_t::area = area_; }
  spawn_scope_t(const spawn_scope_t&) = delete;
  spawn_scope_t& operator=(const spawn_scope_t&) = delete;

  horizontal_t<int> cell() const { return {area_.left, area_.top}; }
  const h_rect_t<int>& area() const { return area_; }
  std::int32_t size() const { return size_; }
  // The opposite of the way the target faces, out of eight directions: 6 gives (6 + 4) % 8 = 2.
  // The searches run this way, while the new units are given the target's own direction.
  std::int32_t direction() const { return (target_.dir + 4) % 8; }
  const std::shared_ptr<std::int32_t>& counter() const { return counter_; }

 private:
  unit::unit_t& target_;
  h_rect_t<int> area_;
  std::int32_t size_;
  // Summon requests get only a weak reference to this; the hide and erase steps get shared ones.
  // When no unit was made, it therefore dies with the call.
  std::shared_ptr<std::int32_t> counter_ = std::make_shared<std::int32_t>(0);
};

std::optional<found_cell_t> free_cell_for(system_t& battle, const info::unitinf_t& kind, horizontal_t<int> near,
                                          std::int32_t direction) {
  const placement_query_t query{false, kind.type(), kind_size(kind), kind.id(), &battle, nullptr};
  const found_cell_t found = find_free_cell(near, direction, query, 0, std::nullopt);
  if (!found.found) return std::nullopt;
  return found;
}

// Null when the target belongs to no system, when no cell is free, or when the summoned object is
// not a unit; the callers treat all three as "not made". Level, direction and two side bits are
// taken from the target.
std::shared_ptr<unit::unit_t> spawn_near(unit::unit_t& target, const spawn_scope_t& scope, const info::unitinf_t& kind,
                                         horizontal_t<int> near) {
  if (target.system == nullptr) return nullptr;
  system_t& battle = *target.system;
  const std::optional<found_cell_t> found = free_cell_for(battle, kind, near, scope.direction());
  if (!found) return nullptr;
  system_t::summon_request_t request;
  request.record = &kind;
  request.position = {found->x, found->y};
  request.direction = target.dir;
  request.level_mode = 0;
  request.level = target.level();
  request.second_table = (enemy_byte(target) & 0x02u) != 0;
  request.mutant = (enemy_byte(target) & 0x04u) != 0;
  request.no_actor = false;
  request.token = std::weak_ptr<void const>(scope.counter());
  request.fade_flag = true;
  request.extra = 0;
  return std::dynamic_pointer_cast<unit::unit_t>(battle.add_summoned_unit(request).object);
}

// The cap is 1 for a kind with bit 0x40 in `flags2()`, else the unit's maximum. The second
// argument of `set_hp` says whether the value reaches the cap: 50 against a maximum of 40 passes
// true, 30 passes false.
void put_spawn_hp(unit::unit_t& made, const double hp) {
  const bool fixed_one = made.info != nullptr && (made.info->flags2() & 0x40u) != 0;
  const double cap = fixed_one ? 1.0 : made.max_hp();
  made.set_hp(hp, hp >= cap);
}

// The new unit's conditions, subject, HP display, condition icons and place in the list of new units.
void show_spawn(act::action_t& action, const std::int32_t result, unit::unit_t& target,
                const std::shared_ptr<unit::unit_t>& made) {
  if (made->conditions() != target.conditions()) made->copy_conditions_from(target);
  // This may reallocate the subject list, so a reference taken earlier to one of its elements is
  // dead afterwards. `result` came in by value and is not affected.
  act::subject_t& subject = action.subjects.emplace_back(*made);
  subject.result = result;
  add_show_hp(action, *made, made->hp_now(), made->max_hp(), made->is_dying(), true);
  if (made->conditions() != nullptr && !made->conditions()->empty()) {
    auto icons = std::make_unique<act::actor_condition_so>();
    icons->unit = static_cast<gameid::UNIT_ID>(made->id);
    icons->conditions = sorted_icon_conditions(*made);
    icons->extra = passive_marks(*made);
    action.suborders.push_back(std::move(icons));
  }
  new_unit_list().push_back(made);
}

void push_erase_target(act::action_t& action, const unit::unit_t& target, const spawn_scope_t& scope,
                       const std::int32_t style) {
  action.suborders.push_back(std::make_unique<act::erase_actors_t>(static_cast<gameid::UNIT_ID>(target.id),
                                                                   scope.counter(), true, style));
}

// A shake for a spawn or target of `size` cells: 0.5 for 2, 1.0 for 3 and more.
void push_size_shake(act::action_t& action, const std::int32_t size) {
  // Sizes 1, 2 and 3 clamp to 0, 0 and 1, which gives 0.5, 0.5 and 1.0. The same number serves as
  // the duration.
  const double strength = std::clamp(static_cast<double>(size - 2), 0.0, 1.0) * 0.5 + 0.5;
  auto shake = std::make_unique<act::shake_so>();
  shake->strength = strength;
  shake->duration = strength;
  shake->late = true;
  shake->lead = 0.0;
  action.suborders.push_back(std::move(shake));
}

void push_spawn_sound(act::action_t& action, std::string name, const float volume) {
  auto sound = std::make_unique<act::sound_so>();
  sound->sound = u8string_t(reinterpret_cast<const char8_t*>(name.c_str()));
  sound->volume = volume;
  sound->late = true;
  action.suborders.push_back(std::move(sound));
}

// A target already at 0 HP counts as 1, so what is spawned from it never starts with none.
double target_hp_floor(const unit::unit_t& target) { return std::max(1.0, target.hp_now()); }

// The smallest Chebyshev (or Manhattan) distance between a corner cell of one rectangle and one
// of the other.
std::int32_t corner_distance(const h_rect_t<int>& a, const h_rect_t<int>& b, const bool manhattan) {
  return manhattan ? unit_rect_distance(a, b) : rect_gap_distance(a, b);
}

// Where the replacements gather: the target's cell, or for a first kind smaller than the target
// the loop cell whose free cell lies nearest the target, then the user's start, then by steps.
horizontal_t<int> replacement_base(unit::unit_t& target, const spawn_scope_t& scope, const act::action_t& action,
                                   const replacement_request_t& request) {
  const horizontal_t<int> saved = scope.cell();
  if (request.kinds.empty() || request.kinds.front() == nullptr || target.system == nullptr) return saved;
  const info::unitinf_t& first = *request.kinds.front();
  const std::int32_t m = kind_size(first);
  const std::int32_t n = scope.size();
  // A first kind as large as the target leaves no choice of start. With n = 3, the loops below try
  // 3 by 3 starts for m = 1 and 2 by 2 for m = 2, each keeping the new square inside the target's.
  if (m >= n) return saved;
  // The target itself is parked at the origin during this call, so distances are measured from the
  // saved rectangle.
  const h_rect_t<int> own = scope.area();
  const h_rect_t<int> user = action.user.area_before;
  std::optional<std::array<std::int32_t, 3>> best;
  horizontal_t<int> base = saved;
  for (std::int32_t y = saved.y; y <= saved.y + (n - m); ++y) {
    for (std::int32_t x = saved.x; x <= saved.x + (n - m); ++x) {
      const std::optional<found_cell_t> found = free_cell_for(*target.system, first, {x, y}, scope.direction());
      if (!found) continue;
      const h_rect_t<int> placed{found->x, found->y, found->x + m, found->y + m};
      // Arrays compare element by element: {0, 2, 5} beats {0, 3, 3} on the second number, and the
      // Manhattan distance only settles what is still tied. On a full tie the earlier start stays,
      // since a later one must be strictly smaller.
      const std::array<std::int32_t, 3> key{corner_distance(own, placed, false), corner_distance(user, placed, false),
                                            corner_distance(user, placed, true)};
      if (!best || key < *best) {
        best = key;
        // The start is kept, not the cell found from it; `spawn_near` repeats the search from
        // here.
        base = {x, y};
      }
    }
  }
  return base;
}

// The replacement's HP: its own maximum times the ratio, at least 1, while the ratio is below 1.0.
void put_replacement_hp(unit::unit_t& made, const double ratio) {
  // The negated test also leaves on a NaN ratio, so such a unit keeps the HP it was summoned with,
  // as it does for 1.0 and above.
  if (!(ratio < 1.0)) return;
  // A maximum of 200 at ratio 0.25 gives 50; a maximum of 3 at 0.1 gives 0.3, which is raised to
  // 1.
  double hp = std::max(1.0, made.max_hp() * ratio);
  if (hp >= 99999.0) hp = made.max_hp();
  made.set_hp(hp, false);
  if (made.system != nullptr) made.system->refresh_hp_display(made);
}

// Pads to three digits: 7 gives "sc007". The longest 32-bit number takes 11 characters with its
// sign, so prefix and terminator bring it to 14 of the 16 bytes.
std::string replacement_sound(const std::int32_t number) {
  char name[16];
  std::snprintf(name, sizeof name, "sc%03d", number);
  return name;
}

}  // namespace

// The entries are weak, so the list keeps no unit alive, and a reader must lock each one and
// expect some to be gone.
std::vector<std::weak_ptr<unit::unit_t>>& new_unit_list() {
  static std::vector<std::weak_ptr<unit::unit_t>> units;
  return units;
}

void spawn_successor(act::action_t& action, act::subject_t& target_subject, status_snapshot_t& snapshot) {
  if (snapshot.successor == nullptr || !snapshot.unit) return;
  unit::unit_t& target = *snapshot.unit;
  // Showing a new unit grows the subject list that `target_subject` may live in, so from here on
  // the subject is reached through `subject.get()`, never through the parameter.
  const act::subject_ref_t subject(action, target_subject);
  std::shared_ptr<unit::unit_t> made;
  {
    const spawn_scope_t scope(target);
    const double hp = target_hp_floor(target);
    made = spawn_near(target, scope, *snapshot.successor, scope.cell());
    if (!made) return;
    put_spawn_hp(*made, hp);
    show_spawn(action, subject.get().result, target, made);
    subject.get().doa = act::doa_gone;
    push_erase_target(action, target, scope, scope.size());
  }
  add_show_log(action, compose_bt_line(successor_text, [&made](bt_message_t& message) {
                 unit::append_unit_name(message, *made);
               }));
}

void spawn_split(act::action_t& action, act::subject_t& target_subject, status_snapshot_t& snapshot) {
  if (!snapshot.split || !snapshot.unit) return;
  unit::unit_t& target = *snapshot.unit;
  const act::subject_ref_t subject(action, target_subject);
  std::int32_t largest = 0;
  {
    const spawn_scope_t scope(target);
    // Half the HP, whole numbers rounding up: 7 gives floor(8 * 0.5) = 4, 8 gives floor(4.5) = 4,
    // and 1 stays 1. Every part gets this amount, however many kinds are listed.
    const double hp = std::max(1.0, std::floor((target_hp_floor(target) + 1.0) * 0.5));
    for (const info::unitinf_t* kind : snapshot.split->kinds) {
      if (kind == nullptr) continue;
      const std::shared_ptr<unit::unit_t> made = spawn_near(target, scope, *kind, scope.cell());
      if (!made) continue;
      put_spawn_hp(*made, hp);
      show_spawn(action, subject.get().result, target, made);
      largest = std::max(largest, kind_size(*made->info));
    }
    // Each part made raises this to at least 1, so 0 means that none found a place.
    if (largest == 0) return;
    subject.get().doa = act::doa_gone;
    push_erase_target(action, target, scope, 0);
  }
  add_show_log(action, compose_unit_line(split_text, target));
  if (largest > 1) {
    push_size_shake(action, largest);
    push_spawn_sound(action, "sc165", 1.0f);
  }
}

void spawn_replacements(act::action_t& action, act::subject_t& target_subject, status_snapshot_t& snapshot) {
  if (!snapshot.replacement || !snapshot.unit) return;
  unit::unit_t& target = *snapshot.unit;
  const replacement_request_t& request = *snapshot.replacement;
  const act::subject_ref_t subject(action, target_subject);
  const bool fading = target.system != nullptr && target.system->presentation != nullptr &&
                      target.system->presentation->is_actor_fading(target.id);
  std::int32_t size = 0;
  // Copied out because the hide and erase steps come after the scope has ended; without this copy
  // the weak tokens in the summon requests would expire with it.
  std::shared_ptr<std::int32_t> counter;
  {
    const spawn_scope_t scope(target);
    size = target.info != nullptr ? kind_size(*target.info) : scope.size();
    counter = scope.counter();
    horizontal_t<int> base = replacement_base(target, scope, action, request);
    bool any = false;
    for (const info::unitinf_t* kind : request.kinds) {
      if (kind == nullptr) continue;
      const std::shared_ptr<unit::unit_t> made = spawn_near(target, scope, *kind, base);
      if (!made) continue;
      put_replacement_hp(*made, request.ratio);
      show_spawn(action, subject.get().result, target, made);
      // Only the first unit made shifts the base, by its size less one along the search direction,
      // so the later searches start at its far edge. A first unit of size 3 with a step of (1, 0)
      // moves the base 2 cells in x; one of size 1 leaves it.
      if (!any) {
        const std::int32_t made_size = made->info != nullptr ? kind_size(*made->info) : 1;
        const stratum::grid_offset step = stratum::dir_offset(scope.direction());
        base.x += (made_size - 1) * step.dx;
        base.y += (made_size - 1) * step.dy;
      }
      any = true;
    }
    if (!any) return;
    subject.get().doa = act::doa_gone;
  }
  // A figure that was fading before the spawns gets a queued hide order; otherwise it is hidden at
  // once. Both share the counter with the erase order that follows in either case.
  if (fading) {
    make_show_hide_so(action, {act::show_entry_t{static_cast<gameid::UNIT_ID>(target.id), counter}}, true, true, -2);
  } else if (target.system != nullptr) {
    target.system->hide_actor_now(target, counter);
  }
  action.suborders.push_back(
      std::make_unique<act::erase_actors_t>(static_cast<gameid::UNIT_ID>(target.id), counter, true, 0));
  add_show_log(action, compose_unit_line(replacement_text, target));
  if (size > 1) push_size_shake(action, size);
  const std::int32_t sound = request.skill != nullptr ? request.skill->field<std::int32_t>(sound_number_field) : 0;
  if (sound != 0) {
    // Sizes 1, 2 and 3 give 0.75, 0.875 and 1.0; larger ones stay at 1.0.
    const double volume = 0.75 + 0.25 * std::clamp((size - 1) * 0.5, 0.0, 1.0);
    push_spawn_sound(action, replacement_sound(sound), static_cast<float>(volume));
  }
}

}  // namespace tovrane::battle::logic
