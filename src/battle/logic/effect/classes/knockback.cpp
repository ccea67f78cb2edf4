// The knockback (`knockback_t`): the push with the units it drives ahead, the chain of pile-up
// entries with their crash records and lines, the collision damage, and its usability judge.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/views.h"
#include "battle/logic/effect/attack/on_hit.h"
#include "battle/logic/effect/capture/departures.h"
#include "battle/logic/effect/classes/movement_effects.h"
#include "battle/logic/effect/helpers/knockback_helpers.h"
#include "battle/logic/effect/helpers/relocation.h"
#include "battle/logic/held_conditions.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/meddling/unit_finders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/registry/walk_bodies.h"
#include "battle/logic/status_snapshot.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/unit.h"
#include "data/config/bt_config.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/text/bt_text_markup.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t unpushable_passive = 136;
constexpr std::int32_t crash_passive = 7;        // its real at 0x24 scales the crash damage
constexpr std::int32_t ally_reach_passive = 131;  // held by an ally: the judge watches the reach
constexpr std::int32_t text_party_knocked = 204, text_other_knocked = 205, text_ran_into = 206;
constexpr std::int32_t text_hit_wall = 207, text_driven = 208, text_crash_damage = 14;
constexpr std::int32_t mark_fell_same_camp = 16, mark_fell_other_camp = 17;
// 0 is a death value of its own here, so a survivor needs -1 rather than 0.
constexpr std::int32_t death_same_camp = 5, death_other_camp = 0, death_none = -1;
constexpr std::int32_t enter_mode = 3;
constexpr std::uint8_t crash_player_bit = 0x01, crash_ally_bit = 0x02;
constexpr std::uint8_t crash_boss_bit = 0x02;
constexpr std::uint8_t watched_condition_bit = 0x80;  // condition flag byte 0x33
// Passed as the fallback of the ratio lookup: one hundredth of maximum HP.
constexpr double default_crash_ratio = 0.01;
// Battle configuration entries of the crash ratio: the player, an ally, an enemy, a boss.
constexpr std::int32_t ratio_player = 65, ratio_ally = 66, ratio_enemy = 67, ratio_boss = 68;

// Holds someone and is held by nobody: it cannot be pushed or driven.
bool hug_bound(const unit::unit_t& unit) { return unit.hold != nullptr && !unit.lock_held_by(); }

// Right and bottom edges are exclusive: areas that merely share an edge, such as columns 0 to 1
// and 1 to 2, do not overlap.
bool cells_overlap(const h_rect_t<int>& a, const h_rect_t<int>& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A wall, or a cell off the grid, under the square.
bool wall_in(const system_t& system, const h_rect_t<int>& square) {
  // Without a floor every square counts as wall, so a push is stopped instead of reading cells
  // that do not exist.
  const stratum::floor_t* const floor = system.floor.floor.get();
  if (floor == nullptr) return true;
  for (std::int64_t y = square.top; y < square.bottom; ++y) {
    for (std::int64_t x = square.left; x < square.right; ++x) {
      const horizontal_t<int> cell{static_cast<int>(x), static_cast<int>(y)};
      if (stratum::cell_at(*floor, cell).kind == stratum::cell_wall) return true;
    }
  }
  return false;
}

// Compares only whether each unit has any party bit, so the player and an ally count as one camp.
bool camps_match(const unit::unit_t& a, const unit::unit_t& b) { return (party_byte(a) != 0) == (party_byte(b) != 0); }

bool names_unit(const act::pile_record_t* record, const gameid::UNIT_ID id) {
  return record != nullptr && record->unit == id;
}

// Whether some subject of the order, or some pile entry chained from one, has a crash record
// of the unit.
bool has_crash_record(const act::action_t& action, const gameid::UNIT_ID id) {
  for (const act::subject_t& subject : action.subjects) {
    if (names_unit(subject.pile.get(), id)) return true;
    // Entries already visited end the walk, so a chain that loops back on itself cannot hang it.
    std::set<const act::pileup_t*> seen;
    for (const act::pileup_t* entry = subject.chain.get(); entry != nullptr && seen.insert(entry).second;
         entry = entry->chain.get()) {
      if (names_unit(entry->pile.get(), id) || names_unit(entry->pile_more.get(), id)) return true;
    }
  }
  return false;
}

act::subject_t* last_subject_of(act::action_t& action, const unit::unit_t& unit) {
  const auto id = static_cast<gameid::UNIT_ID>(unit.id);
  // Searched from the back because a unit can be the subject of an order more than once; the
  // latest entry is the one to extend.
  for (auto it = action.subjects.rbegin(); it != action.subjects.rend(); ++it) {
    if (it->unit == id) return &*it;
  }
  return nullptr;
}

// The dead units stand in at 1 HP, in the unit map, for one push; leaving undoes both.
class stand_ins_t {
 public:
  stand_ins_t(system_t& system, const knockback_t::dead_set& dead) : system_(system) {
    for (const std::shared_ptr<unit::unit_t>& unit : dead) {
      if (!unit) continue;
      // The HP is noted before it is raised to 1. At 1 HP the unit passes the living test in
      // `push_units`, so bodies felled by this same action still block and can be driven.
      noted_.emplace_back(unit, unit->hp_raw());
      unit->set_hp_capped(1.0, false, unit->max_hp());
      std::shared_ptr<unit::unit_t> entered = unit;
      // Only ids this call really added are noted; a dead unit that was still in the map must stay
      // there afterwards.
      if (versioned_set_insert(system, unit->id, entered)) added_.push_back(unit->id);
    }
  }
  // A copy would restore the HP and erase the ids a second time.
  stand_ins_t(const stand_ins_t&) = delete;
  stand_ins_t& operator=(const stand_ins_t&) = delete;
  ~stand_ins_t() {
    // The noted shared pointers keep the units alive while their map entries are erased.
    for (const auto& [unit, hp] : noted_) unit->set_hp_capped(hp, false, unit->max_hp());
    for (const std::int32_t id : added_) system_.units.erase(id);
  }

 private:
  system_t& system_;
  std::vector<std::pair<std::shared_ptr<unit::unit_t>, double>> noted_;
  std::vector<std::int32_t> added_;
};

void join_push(knockback_t::push_t& push, unit::unit_t* unit) {
  // Each unit is listed once, in the order in which it first joined the push.
  if (std::find(push.moved.begin(), push.moved.end(), unit) == push.moved.end()) push.moved.push_back(unit);
}

void restore_cells(const knockback_t::push_t& push) {
  // Returns each unit to the cell it had before its first step. Only cells are undone, which
  // suffices for the judge because `push_units` leaves no other lasting change on units.
  for (const auto& [unit, cell] : push.starts) move_area_to(*unit, cell);
}

// The direction of the push: the user's facing, or from the centre of the user's area to the
// centre of the target's (-1 when they coincide).
std::int32_t push_direction(const unit::unit_t& target, const info::skillinf_t& row, const unit::unit_t& user) {
  // A nonzero 0x20 selects the user's facing, which does not depend on where the target stands.
  if (row.field<std::int32_t>(0x20) != 0) return user.dir;
  const stratum::grid_fpoint to = stratum::grid_rect_center(target.area());
  const stratum::grid_fpoint from = stratum::grid_rect_center(user.area());
  return stratum::direction_of(double{to.x} - double{from.x}, double{to.y} - double{from.y});
}

std::shared_ptr<unit::unit_t> shared_of(unit::unit_t& unit) {
  // Null when no shared pointer owns the unit; callers test for that.
  return std::static_pointer_cast<unit::unit_t>(unit.weak_from_this().lock());
}

// The mark list of a subject or a pile entry.
std::vector<std::int32_t>* marks_of(act::pre_subject_t& holder) {
  // Null when the holder's view is not a unit view, and the caller then leaves the mark out.
  auto* const view = dynamic_cast<act::pre_unit_t*>(holder.view);
  return view != nullptr ? &view->voices : nullptr;
}

}  // namespace

// Moves the units for real, one cell at a time, and returns the direction used, -1 when there is
// none. Each work entry is one cell still owed to one unit. Passes over the list repeat until it
// is empty or a whole pass moves nobody. `push` receives first cells, the units involved and what
// stopped them. The caller must keep the result or undo it with `restore_cells`.
std::int32_t knockback_t::push_units(system_t& system, unit::unit_t& target, const info::skillinf_t& row,
                                     const unit::unit_t& user, push_t& push, const dead_set& dead, bool* moved) {
  const std::int32_t direction = push_direction(target, row, user);
  // An invalid direction, as with coinciding centres, becomes a zero step instead of an index
  // outside the offset table.
  const stratum::grid_offset step =
      direction >= 0 && direction < 8 ? stratum::dir_offset(direction) : stratum::grid_offset{0, 0};

  // Lives until the return, so the dead are back at their real HP before any crash damage is
  // computed.
  const stand_ins_t stand_ins(system, dead);
  // One entry per cell of distance, at least one: a 0x24 of 3 gives target, target, target, and 0
  // or less gives a single try.
  std::vector<unit::unit_t*> work(static_cast<std::size_t>(std::max(1, row.field<std::int32_t>(0x24))), &target);
  for (;;) {
    bool pass_moved = false;
    std::size_t i = 0;
    while (i < work.size()) {
      unit::unit_t* const unit = work[i];
      const horizontal_t<int> origin = area_origin(*unit);
      const horizontal_t<int> next{origin.x + step.dx, origin.y + step.dy};
      if (place_test(*unit, enter_mode, next)) {
        // Keeps the cell of the first step only; later steps of the same unit leave it unchanged.
        push.starts.try_emplace(unit, origin);
        move_area_to(*unit, next);
        join_push(push, unit);
        // A unit that gets on is no longer stopped, so what blocked it earlier must not be
        // reported as its crash.
        push.blockers.erase(unit);
        work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
        pass_moved = true;
        if (moved != nullptr) *moved = true;
        // The index stays, because erasing the entry moved the next one into its place.
        continue;
      }
      const std::int32_t side = std::max(1, unit->size);
      const h_rect_t<int> square{next.x, next.y, next.x + side, next.y + side};
      if (wall_in(system, square)) {
        // A null blocker stands for a wall. The entry stays in the list and is tried again in the
        // next pass, as long as something else moves.
        push.blockers.try_emplace(unit, nullptr);
        ++i;
        continue;
      }
      unit::unit_t* blocker = nullptr;
      // Counts the entries placed before the pusher's own, so that several units in the way are
      // queued one after the other.
      std::size_t inserted = 0;
      for (const auto& [id, other] : system.units) {
        if (!other || other.get() == unit || !cells_overlap(other->area(), square)) continue;
        if (other->hp_raw() < 1.0) continue;
        if (is_neutral_unit(*other)) {
          // A neutral unit is never driven. It is only remembered, and it counts as the stop only
          // if nobody in the square could be driven.
          blocker = other.get();
          continue;
        }
        // These are neither driven nor noted as the blocker. Leaving out units already in the list
        // keeps two units that block each other from queueing one another without end.
        if (hug_bound(*other) || other->has_passive(unpushable_passive) ||
            std::find(work.begin(), work.end(), other.get()) != work.end()) {
          continue;
        }
        std::size_t entries = 1;
        if (inserted == 0) {
          // The driven unit takes over the rest of the pusher's push, plus one cell.
          const auto rest = std::remove(work.begin() + static_cast<std::ptrdiff_t>(i) + 1, work.end(), unit);
          // Only the first driven unit inherits the remaining distance. With T T T and A in the
          // way, the two later T entries go and A receives 1 + 2 = 3, giving A A A T: A may go
          // three cells and T follows by one. A second unit in the same square receives one entry.
          entries += static_cast<std::size_t>(work.end() - rest);
          work.erase(rest, work.end());
        }
        work.insert(work.begin() + static_cast<std::ptrdiff_t>(i + inserted), entries, other.get());
        inserted += entries;
        push.blockers.erase(unit);
      }
      if (inserted > 0) continue;  // on with the first driven entry; the pusher's follows them
      if (blocker != nullptr) push.blockers.try_emplace(unit, blocker);
      ++i;
    }
    // Nothing moved, so another pass would find the same positions. The units left over are still
    // recorded at their present cells, which lets a driven unit that never got a step appear in
    // the pile-up.
    if (!pass_moved) {
      for (unit::unit_t* const unit : work) {
        push.starts.try_emplace(unit, area_origin(*unit));
        join_push(push, unit);
      }
      break;
    }
    if (work.empty()) break;
  }
  return direction;
}

void knockback_t::after_compute(const snapshot_list_t& targets, std::int32_t) {
  // Filled from all targets before the first push, so that the first one already meets those
  // felled later in the list. `crash_damage` adds those who fall in a crash, and the following
  // pushes see them too.
  dead_set dead;
  for (const auto& target : targets) {
    if (target && target->unit->hp_raw() < 1.0) dead.insert(target->unit);
  }
  std::vector<unit::unit_t*> knocked;
  for (const auto& target : targets) {
    if (!target) continue;
    act::subject_t* const subject = last_subject_of(*act, *target->unit);
    if (subject == nullptr) continue;
    // Noted whether or not the push takes place, so the turn below also reaches a target that
    // could not be moved.
    knocked.push_back(target->unit.get());
    knock_target(*subject, *target, dead);
  }
  if (record->field<std::int32_t>(0x28) == 0) return;
  // A half turn, 1 to 5 for example. It waits until all pushes are done because a later push sets
  // the facing of the units it drives, which may include targets already handled. The subject gets
  // the same direction as the unit.
  for (unit::unit_t* const unit : knocked) {
    unit->dir = stratum::rotate_direction8(unit->dir, 4);
    if (act::subject_t* const subject = last_subject_of(*act, *unit)) subject->turn_to = unit->dir;
  }
}

bool knockback_t::knock_target(act::subject_t& subject, status_snapshot_t& target, dead_set& dead) {
  unit::unit_t& unit = *target.unit;
  // Rejects a result below 2 and units that cannot be pushed. The crash record test keeps a unit
  // that an earlier push of this order already crashed from being pushed and damaged again.
  if (subject.result < 2 || system == nullptr || is_neutral_unit(unit) || hug_bound(unit) ||
      unit.has_passive(unpushable_passive) || has_crash_record(*act, static_cast<gameid::UNIT_ID>(unit.id))) {
    return false;
  }
  // A unit held by a partner can be pushed, but the hold is ended first, before either position
  // changes.
  if (const std::shared_ptr<unit::hug_t> by = unit.lock_held_by()) {
    const std::shared_ptr<unit::unit_t> partner = by->holder.lock();
    end_partner_hug(*act, partner.get(), 0);
  }

  push_t push;
  const std::int32_t direction = push_units(*system, unit, *record, *user->unit, push, dead, nullptr);
  // The opposite of the push, so the units look back to where it came from: 6 gives 2. The added 8
  // keeps the result within 0 to 7.
  facing_ = ((direction + 4) % 8 + 8) % 8;
  push_direction_ = direction;
  // Lent to `crash_damage` for this call only. They point at the caller's objects and are cleared
  // again before the return.
  target_subject_ = &subject;
  target_unit_ = &unit;
  dead_ = &dead;

  make_show_log6_a(*act, compose_unit_line(party_byte(unit) != 0 ? text_party_knocked : text_other_knocked, unit));
  subject.area_after = unit.area();
  subject.turn_to = facing_;

  // The target is described by its own subject; only the units it drove become pile entries,
  // nearest first, so the chain runs outward from it.
  std::erase(push.moved, &unit);
  std::vector<unit::unit_t*> driven = push.moved;
  sort_by_centre_distance(driven, stratum::grid_rect_center(unit.area()));
  unit::unit_t* last = &unit;
  act::pre_subject_t* holder = &subject;
  std::shared_ptr<act::pileup_t> last_entry;
  for (unit::unit_t* const ahead : driven) {
    ahead->dir = facing_;
    const h_rect_t<int> now = ahead->area();
    // The starting area is rebuilt from the first cell and the present size; a unit without a
    // noted start is shown as not having moved.
    h_rect_t<int> from = now;
    if (const auto start = push.starts.find(ahead); start != push.starts.end()) {
      from = {start->second.x, start->second.y, start->second.x + (now.right - now.left),
              start->second.y + (now.bottom - now.top)};
    }
    const std::shared_ptr<act::pileup_t> entry = push_pileup(*ahead, facing_, from, now, pileup_motion_of(*ahead));
    holder->chain = entry;
    make_show_log6_a(*act, compose_unit_line(text_ran_into, *ahead));
    // The one running in is damaged first, then the one it hits, and each call logs its own line,
    // so the call order is the log order. With target T driving A and A driving B, T takes one
    // crash, A one from T and one against B, and B one from A.
    holder->pile = crash_damage(*holder, *last, true, false);
    holder->pile->entry = entry;
    entry->pile_more = crash_damage(*entry, *ahead, false, false);
    entry->pile_more->entry = entry;
    make_show_log6_a(*act, compose_unit_line(text_driven, *ahead));
    last = ahead;
    holder = entry.get();
    last_entry = entry;
  }
  // Only the foremost unit can hit the final obstacle. If the push simply ran out of distance
  // there is no entry here and no further damage.
  if (const auto stop = push.blockers.find(last); stop != push.blockers.end()) {
    if (stop->second == nullptr) {
      // The side flags the holder recorded choose the colour: a party unit's wall line is coloured
      // as a foe's name, any other's as a party name.
      const bool party = (holder->view->display & 0xFFu) != 0;
      const std::u16string_view colour = party ? bt_colour_unit : bt_colour_party_unit;
      make_show_log6_a(*act, compose_bt_line(text_hit_wall, [colour](bt_message_t& message) {
                         message.format_bt_text_name7(colour);
                       }));
    } else {
      make_show_log6_a(*act, compose_unit_line(text_ran_into, *stop->second));
    }
    holder->pile = crash_damage(*holder, *last, true, true);
    // Null when the target hit the obstacle without driving anyone.
    holder->pile->entry = last_entry;
  }
  target_subject_ = nullptr;
  target_unit_ = nullptr;
  dead_ = nullptr;
  return true;
}

// Deals one crash to the unit, logs it and returns the record for the pile. The HP changes at
// once, so a second crash of the same unit starts from what the first one left.
std::unique_ptr<act::pile_record_t> knockback_t::crash_damage(act::pre_subject_t& holder, unit::unit_t& unit,
                                                               const bool struck, const bool obstacle) {
  const std::uint8_t side = party_byte(unit);
  // The player bit is tested before the ally bit, and the boss ratio is reached only by units with
  // neither.
  std::int32_t entry = ratio_enemy;
  if ((side & crash_player_bit) != 0) {
    entry = ratio_player;
  } else if ((side & crash_ally_bit) != 0) {
    entry = ratio_ally;
  } else if ((enemy_byte(unit) & crash_boss_bit) != 0) {
    entry = ratio_boss;
  }
  const double max_hp = unit.max_hp();
  double damage = btconfig_double(entry, default_crash_ratio) * max_hp;
  if (unit.has_passive(crash_passive)) {
    // Only the strongest increase and the strongest decrease count, however many passives are
    // held: rates 0.5, 0.2 and -0.3 give 1 + 0.5 - 0.3 = 1.2. A NaN rate fails both comparisons
    // and is ignored.
    double lowest = 0.0, highest = 0.0;
    for (const auto& [passive, count] : unit.collect_passives(crash_passive)) {
      const double value = passive->rate(1);
      if (value < 0.0) {
        lowest = std::min(lowest, value);
      } else if (value >= 0.0) {
        highest = std::max(highest, value);
      }
    }
    damage *= 1.0 + highest + lowest;
  }
  // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. A crash always costs at least 1.
  double rounded = std::nearbyint(damage);  // halves to even
  if (!(rounded >= 1.0)) rounded = 1.0;     // NaN too
  // Bounded before the cast, since converting a double beyond the integer range is undefined.
  rounded = std::min(rounded, static_cast<double>(INT32_MAX));
  const auto amount = static_cast<std::int32_t>(rounded);

  const double hp0 = std::min(unit.hp_raw(), max_hp);
  unit.set_hp_capped(hp0 - amount, false, max_hp);
  // Read back after the write, so the record shows the HP the unit really has. The change field
  // below carries the full amount even if the unit had less left.
  const double hp1 = unit.hp_raw();
  const bool fell = hp1 < 1.0;
  std::int32_t death = death_none;
  if (fell) {
    // Camp is judged against the user of the effect, not the unit that ran into this one; without
    // a user the death counts as one of the other camp.
    const bool same = user != nullptr && camps_match(unit, *user->unit);
    death = same ? death_same_camp : death_other_camp;
    if (pileup_motion_of(unit) != 0) {  // the record speaks reactions
      act::pre_subject_t& marked = &unit == target_unit_ ? *target_subject_ : holder;
      if (std::vector<std::int32_t>* const marks = marks_of(marked)) {
        marks->push_back(same ? mark_fell_same_camp : mark_fell_other_camp);
      }
    }
    if (dead_ != nullptr) {
      if (std::shared_ptr<unit::unit_t> held = shared_of(unit)) dead_->insert(std::move(held));
    }
  }
  make_show_log6_a(*act, compose_unit_number_line(text_crash_damage, unit, amount));

  const act::detail::pre_unit_t view(unit);
  auto crash = std::make_unique<act::pile_record_t>();
  crash->hp.before = hp0;
  crash->hp.after = hp1;
  crash->hp.max = max_hp;
  crash->hp.change = -static_cast<double>(amount);
  crash->unit = view.unit;
  crash->kind = view.kind;
  crash->master_record = view.master_record;
  crash->display = view.display;
  // Both areas are the same: the crash happens where the push ended, and the movement itself is
  // described by the subject or pile entry.
  crash->area_before = unit.area();
  crash->area_after = unit.area();
  crash->direction = facing_;
  crash->doa = fell ? act::doa_felled : act::doa_alive;
  crash->dead_value = death;
  const stratum::grid_offset ahead =
      push_direction_ >= 0 && push_direction_ < 8 ? stratum::dir_offset(push_direction_) : stratum::grid_offset{0, 0};
  // One step ahead of the unit's origin, the place it tried to enter: from (4, 7) with offset (1,
  // 0) this is (5, 7). Without a valid direction it is the unit's own cell.
  crash->cell = {area_origin(unit).x + ahead.dx, area_origin(unit).y + ahead.dy};
  crash->anchored = obstacle;
  crash->struck = struck;
  crash->dying = unit.is_dying();

  if (std::shared_ptr<unit::unit_t> held = shared_of(unit)) {
    status_snapshot_t receiver(std::move(held));
    // Runs after the HP has been written. The condition list is attached only when the release
    // reported something, and it holds what the unit still has afterwards.
    release_conditions_on_hit(*this, receiver, nullptr);
    if (receiver.condition_reported) crash->conditions = held_condition_ids(unit);
  }
  return crash;
}

std::int32_t judge_knockback(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t) {
  // Only a user with the ally bit is judged; for others the answer is 0 and nothing is moved.
  if ((party_byte(user) & crash_ally_bit) == 0 || user.system == nullptr) return 0;
  system_t& system = *user.system;
  knockback_t::push_t push;
  bool moved = false;
  knockback_t::push_units(system, candidate, row, user, push, {}, &moved);
  std::int32_t answer = 0;
  const std::shared_ptr<unit::unit_t> player = system.player();
  if (moved && player) {
    // The reach matters if the player holds a flagged condition, an ally has the passive, or a
    // flagged living unit exists. Otherwise no attack is looked up and the answer stays 0.
    bool watched = holds_condition_flag(*player, watched_condition_bit);
    for (const auto& [id, unit] : system.units) {
      if (watched) break;
      watched = unit && (party_byte(*unit) & crash_ally_bit) != 0 && unit->has_passive(ally_reach_passive);
    }
    watched = watched || any_flagged_living_unit(system);
    const info::skillinf_t* const attack = watched ? player->refresh_passive_flag().skill_record : nullptr;
    if (attack != nullptr) {
      for (const auto& [unit, start] : push.starts) {
        // Compares cells because the push also notes units that never left theirs. One displaced
        // unit outside the reach of the player's attack is enough for answer 1.
        if (area_origin(*unit) != start && !in_own_reach_test(*player, *unit, *attack)) {
          answer = 1;
          break;
        }
      }
    }
  }
  // Reached by every path after the trial push, the one that found nothing moved included.
  restore_cells(push);
  return answer;
}

}  // namespace tovrane::battle::logic
