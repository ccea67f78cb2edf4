/*
 * Plays one step of an enemy: a back-step attack is tried first, then an action, then movement,
 * and the first that succeeds ends the step. run_enemy_turn builds a short-lived enemy_turn_t
 * whose run() holds that order; flags such as not_afraid_, aware_ and act_later_ carry findings
 * from stage to stage. What must outlast the call (patience, sweep, goal cell, blocker memory) is
 * written to the unit's ai_t. perceive() has to run before chase, patrol and fallback, since they
 * read room_ and perceived_. An action put off by fear gets another try in end() if no movement
 * ends the step before.
 */
#include "battle/logic/npc/enemy_turn.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "battle/act/unit_helpers.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/meddling/treatment_scopes.h"
#include "battle/logic/meddling/unit_finders.h"
#include "battle/logic/movement/perform_step.h"
#include "battle/logic/movement/route_step.h"
#include "battle/logic/movement/step_memories.h"
#include "battle/logic/movement/tactics.h"
#include "battle/logic/npc/action_choice.h"
#include "battle/logic/npc/choice_terms.h"
#include "battle/logic/passives/passive_filters.h"
#include "battle/logic/range/reach_tests.h"
#include "battle/logic/resolver/perform_action.h"
#include "battle/logic/resolver/resolver_rows.h"
#include "battle/logic/restrictions/action_restrictions.h"
#include "battle/logic/unit_sides.h"
#include "battle/logic/warp/warpable.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/player_unit.h"
#include "data/info/skill_records.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/global_object.h"

namespace tovrane::battle::logic {
// Named rather than anonymous: the unity build joins this file with the action choice's.
namespace enemy_turn_steps {

constexpr std::int32_t back_step_skill = 0x100000A0;
constexpr std::int32_t back_step_text = 276;
constexpr std::int32_t fear_kind = 52;
constexpr std::int32_t extra_action_kind = 27;
constexpr std::int32_t second_wait_kind = 28;
constexpr std::int32_t fear_touch_kind = 0x22000001;
constexpr std::int32_t side_step_condition = 0x24000034;
constexpr std::int32_t chase_patience = 15;
constexpr std::int32_t step_count_limit = 100;
constexpr std::int32_t passage = -1;

std::uint32_t as_turn(std::int32_t value) { return static_cast<std::uint32_t>(value); }

horizontal_t<int> top_left(const unit::unit_t& u) { return {u.area().left, u.area().top}; }

bool is_exit_of(const std::vector<stratum::grid_no>& exits, std::int32_t cell) {
  return std::find(exits.begin(), exits.end(), static_cast<stratum::grid_no>(cell)) != exits.end();
}

// Not hidden (neither concealed nor stopped), or its shared counter is held.
bool perceivable_watched(const unit::unit_t& u) {
  return !(u.second_form || u.ai_stopped()) || !u.counter.expired();
}

// The enemy stands on its reserved cell for the call; the release puts it back, once.
class reserve_guard_t {
 public:
  // Without bit 0x02 of the enemy byte, or without a kind 3 reservation under the unit's own id,
  // unit_ stays null and release() has nothing to do.
  explicit reserve_guard_t(unit::enemy_unit_t& unit) {
    if ((enemy_byte(unit) & 0x02) == 0) return;
    data::global_object_t* const state = data::find_global_object();
    if (state == nullptr) return;
    for (const auto& [kind, record] : state->reservations) {
      if (kind != 3 || record == nullptr || record->reserve_id != unit.id) continue;
      const auto& reserved = static_cast<const data::reserve_t<3>&>(*record);
      unit_ = &unit;
      // A unit held by a shared pointer is watched through owner_, so release() can tell whether
      // it was destroyed meanwhile. For a unit without a shared owner shared_ is false, and the
      // caller must keep it alive.
      owner_ = unit.weak_from_this();
      shared_ = !owner_.expired();
      saved_ = top_left(unit);
      move_to(unit, {reserved.extra_a, reserved.extra_b});
      return;
    }
  }
  ~reserve_guard_t() { release(); }
  reserve_guard_t(const reserve_guard_t&) = delete;
  reserve_guard_t& operator=(const reserve_guard_t&) = delete;

  bool placed() const { return unit_ != nullptr; }
  // Puts the unit back on its saved cell unless it is gone.
  void release() {
    if (unit_ != nullptr && (!shared_ || !owner_.expired())) move_to(*unit_, saved_);
    // Makes a second call do nothing: the action choice is handed release_ and may put the unit
    // back early, and the destructor calls this again.
    unit_ = nullptr;
  }

 private:
  // Width and height are kept: the area (3, 4, 5, 6) sent to (8, 1) becomes (8, 1, 10, 3).
  static void move_to(unit::unit_t& u, horizontal_t<int> cell) {
    const h_rect_t<int> area = u.has_area_t::area;
    u.has_area_t::area = {cell.x, cell.y, cell.x + (area.right - area.left), cell.y + (area.bottom - area.top)};
  }

  unit::unit_t* unit_ = nullptr;
  std::weak_ptr<unit::object_t> owner_;
  bool shared_ = false;
  horizontal_t<int> saved_{};
};

class enemy_turn_t {
 public:
  // guard_ is built before run() starts, so for a unit with a reservation sight and fear are
  // worked out from the reserved cell.
  enemy_turn_t(order_list& orders, std::shared_ptr<act::action_t>* out, unit::enemy_unit_t& unit,
               std::int32_t move_mode, unit::unit_t* player, std::int32_t phase, bool may_act, bool may_move)
      : orders_(orders), out_(out), unit_(unit), move_mode_(move_mode), player_(player), phase_(phase),
        may_act_(may_act), may_move_(may_move), guard_(unit), ai_(get_ai(unit)), system_(unit.system) {}

  std::int32_t run();

 private:
  std::uint32_t turn() const { return system_ != nullptr ? as_turn(system_->en) : 0u; }
  bool alert() const { return system_ != nullptr && system_->alerted(); }
  // Gives passage when there is no system as well. A room_ other than passage therefore proves
  // that system_ is not null, which patrol() and fallback() rely on when they read the floor.
  std::int32_t room_of(std::int32_t cell) const {
    return system_ != nullptr ? stratum::room_index_of_cell(system_->floor, cell) : passage;
  }
  std::int32_t room_of(horizontal_t<int> cell) const {
    return room_of(static_cast<std::int32_t>(stratum::grid_index(cell)));
  }
  std::shared_ptr<unit::unit_t> shared_player() const;

  // The movement routines append to their own list; their orders join the step's at once.
  template <class Call>
  auto moved(Call&& call) {
    // The orders are joined whatever the routine returns, so a false or zero result need not mean
    // that nothing was appended.
    act_orders_t local;
    auto result = call(local);
    orders_.insert(orders_.end(), local.entries.begin(), local.entries.end());
    return result;
  }

  bool compute_not_afraid();
  std::int32_t list_size() const;
  std::int32_t choose(const action_choice_options& options);
  bool live_step_choice() const;
  bool no_step_choice() const { return action_stage_reached_ && !live_step_choice(); }

  std::int32_t back_step_attack();   // 0: go on
  bool try_action(std::int32_t& result);  // true: `result` is returned
  std::int32_t movement_gate();      // 1 go on, 0 return 0, -2 to the end
  void perceive();
  bool blind_walk();
  bool reach_fear();
  void patience();
  std::int32_t chase();              // -1/0 returned, 1 patrol, 2 fallback
  std::int32_t chase_routes(bool local_for_player);
  std::int32_t patrol();             // -1 returned, 2 fallback
  std::int32_t fallback();           // -1 returned, else to the end
  std::int32_t end();

  void chase_update(std::int32_t room, std::int32_t v, std::int32_t k);
  void chase_update_default() { chase_update(room_, 0, 2); }
  bool in_view(const unit::unit_t& u, std::int32_t room) { return is_in_view(unit_, u, room, sight_); }
  void note_hidden_blocker();
  void reach_fear_visit(unit::unit_t& y);
  bool leaves_adjacency(const h_rect_t<int>& partner, const step_cell_t& step) const;
  // The request points at blockers_ in this object and must not outlive it; note_hidden_blocker()
  // reads and empties that map after a route that failed.
  route_request_t route(std::int32_t no_stay, bool local) {
    route_request_t request;
    request.move_mode = move_mode_;
    request.no_stay = no_stay;
    request.strict = false;
    request.local = local;
    request.start_room = room_;
    request.blockers = &blockers_;
    return request;
  }

  order_list& orders_;
  std::shared_ptr<act::action_t>* out_;
  unit::enemy_unit_t& unit_;
  std::int32_t move_mode_;
  unit::unit_t* player_;
  std::int32_t phase_;
  bool may_act_;
  bool may_move_;
  reserve_guard_t guard_;
  // Captures this, so the object has to stay where it was built; the deleted copy of guard_ keeps
  // it from being copied or moved.
  reserve_release_t release_ = [this] { guard_.release(); };
  ai_t& ai_;
  system_t* system_;
  warpable_t warp_;
  unit::sight_t sight_{};

  bool not_afraid_ = true;
  // Asks end() to try the action choice once more after movement came to nothing.
  bool act_later_ = false;
  bool action_stage_reached_ = false;
  bool seen_ = false;
  bool aware_ = false;
  // False when perceived_ holds just the player as a default entry, who may be out of sight.
  bool perceived_any_ = false;
  // The wait_count from before perceive() changed it. A sighting stores 2, so on the following
  // steps without one this reads 2, 1 and then 0, and fallback() can still follow the player on
  // the first two.
  std::int32_t old_wait_ = 0;
  std::int32_t room_ = passage;
  std::multimap<std::int32_t, std::shared_ptr<unit::unit_t>> perceived_;
  blockers_t blockers_{-1, nullptr};
  bool noted_ = false;
  std::set<const unit::unit_t*> fear_met_;
};

std::shared_ptr<unit::unit_t> enemy_turn_t::shared_player() const {
  if (player_ == nullptr) return nullptr;
  if (std::shared_ptr<unit::unit_t> owned = resolver_rows::shared_unit(*player_)) return owned;
  // The pointer is not null but owns nothing: it does not keep the player alive, and a weak
  // pointer made from it counts as expired at once.
  return std::shared_ptr<unit::unit_t>(std::shared_ptr<void>{}, player_);  // a unit nobody owns
}

bool enemy_turn_t::compute_not_afraid() {
  // While pending nodes are alive the passive is not asked and the unit counts as unafraid.
  if (system_ != nullptr && system_->pending_nodes_alive()) return true;
  return !unit_.test_passives(fear_kind, enemy_turn_filter(unit_));
}

std::int32_t enemy_turn_t::list_size() const {
  const bool wide = (enemy_byte(unit_) & 0x02) != 0 || choice::info_bit(unit_, 74, 5);
  return phase_ == 2 && wide ? 3 : 2;
}

std::int32_t enemy_turn_t::choose(const action_choice_options& options) {
  return choose_npc_action(orders_, out_, unit_, player_, move_mode_, warp_, sight_.whole_floor, &release_,
                           list_size(), options);
}

bool enemy_turn_t::live_step_choice() const {
  const auto live = [](const bs_step_t& memory) {
    // A choice whose unit is gone or has fallen is treated like no choice, so it cannot hold back
    // the action.
    if (memory.data == nullptr) return false;
    const std::shared_ptr<unit::unit_t> chosen = memory.data->choice.lock();
    return chosen != nullptr && choice::is_alive(*chosen);
  };
  return live(ai_.side_step) || live(ai_.back_step);
}

std::int32_t enemy_turn_t::run() {
  // The guard returns the unit to its saved cell afterwards, so a step taken from the reserved
  // cell would be lost.
  if (guard_.placed()) may_move_ = false;
  unit_.sight(sight_);
  not_afraid_ = compute_not_afraid();

  if (!sight_.whole_floor) {
    if (const std::int32_t r = back_step_attack(); r != 0) return r;
  }
  std::int32_t result = 0;
  if (try_action(result)) return result;

  // The two refusals differ: 0 ends the call at once, while -2 goes through end(), where an action
  // held back by fear still gets its chance.
  switch (movement_gate()) {
    case 0: return 0;
    case -2: return end();
    default: break;
  }
  perceive();
  if (sight_.whole_floor) return blind_walk() ? -1 : fallback();
  if ((aware_ || alert()) && reach_fear()) return -1;
  patience();
  // Without patience the unit goes straight to the patrol. A chase that found no way arrives there
  // too, while its result 2 skips the patrol.
  std::int32_t next = 1;
  if (ai_.patience > 0) {
    next = chase();
    if (next <= 0) return next;
  }
  if (next == 1) {
    next = patrol();
    if (next < 0) return next;
  }
  return fallback();
}

std::int32_t enemy_turn_t::back_step_attack() {
  const std::shared_ptr<unit::unit_t> player = shared_player();
  if (ai_.side_step.needs_prepare) prepare(ai_.side_step, unit_);
  if (ai_.side_step.data != nullptr && phase_ == 1 && move_mode_ == 1 && player != nullptr) {
    try_step(ai_.side_step, unit_, player);
  }
  if (ai_.back_step.needs_prepare) prepare(ai_.back_step, unit_);
  // The back step rests after use: made on turn 10, it can be chosen again from turn 13 on, the
  // first turn for which 10 + 2 is smaller.
  if (ai_.back_step.data != nullptr && phase_ == 1 && ai_.back_step_turn + 2u < turn() && player != nullptr) {
    try_step(ai_.back_step, unit_, player);
  }
  const std::shared_ptr<unit::unit_t> partner = take_choice(ai_.back_step);
  // The partner must touch the unit at this moment; otherwise 0 lets run() go on to the ordinary
  // action.
  if (partner == nullptr || !is_adjacent_rect(partner->area(), unit_.area())) return 0;
  const std::int32_t away = direction_away(unit_.area(), partner->area());
  const info::skillinf_t* const skill = info::skillinf_find(back_step_skill);
  if (away == -1 || skill == nullptr || skill->id() != back_step_skill) return 0;
  // Half a turn from the direction leading away, so the unit faces its partner: 6 becomes 2.
  unit_.dir = stratum::rotate_direction8(away, 4);
  action_context_t request(skill, 0, {}, false);
  request.announce_text = -1;
  const std::uint8_t flags = action_flag_announce | action_flag_single;
  const std::int32_t forced = choice::row_bit(*skill, 87, 6) ? 1 : 0;
  const std::int32_t r = perform_action(orders_, out_, unit_, false, request, nullptr, forced, move_mode_ == 2 ? 1 : 0,
                                        nullptr, &flags, nullptr, nullptr, nullptr, nullptr, 0, 0, {});
  if (r == 0) return 0;
  if (const wstring_t line = compose_unit_line(back_step_text, unit_); !line.empty()) {
    orders_.push_back(make_log_order_for(unit_, line));
  }
  // Reached only after a nonzero result, so an attempt that came to nothing starts no rest.
  ai_.back_step_turn = turn();
  return r;
}

bool enemy_turn_t::try_action(std::int32_t& result) {
  if (!may_act_ || phase_ < 1 || !can_use_skills(unit_)) return false;
  // Flag 2 is set by run_npc_step() after a mere step and is carried into the extra action. A unit
  // so marked may act there only with a passive whose first parameter is zero or less.
  if (move_mode_ == 2 && ai_.turn_flags[2]) {
    const bool may = unit_.test_passives(extra_action_kind, [](const info::passiveinf_t& e) { return e.param(0) <= 0; });
    if (!may) return false;
  }
  if (sight_.whole_floor && ai_.result_value != 0) {
    // result_value is compared as a turn number: 7 bars the action on turn 8, and on turn 9 as
    // well for a unit with the second_wait_kind passive.
    const std::uint32_t t = turn() - as_turn(ai_.result_value);
    if (t == 1 || (t == 2 && unit_.has_passive(second_wait_kind))) return false;
  }
  action_stage_reached_ = true;
  // A live partner choice goes before the action; chase() takes up the side step once movement is
  // allowed.
  if (live_step_choice()) return false;
  // An afraid unit gets the chance to flee first, and the action waits for end().
  if (!not_afraid_) {
    act_later_ = true;
    return false;
  }
  if (const std::int32_t r = choose({-1, false, true, true}); r != 0) {
    result = r;
    return true;
  }
  if (phase_ != 2) return false;
  std::int32_t facing = -1;
  bool basic = false;
  const std::int32_t own_cell = static_cast<std::int32_t>(stratum::grid_index(top_left(unit_)));
  // memory_a is valid only on the turn and at the cell it was written for; if either differs,
  // memory_b is looked at.
  if (ai_.memory_a.facing != -1 && ai_.memory_a.cell == own_cell && as_turn(ai_.memory_a.turn) == turn()) {
    facing = ai_.memory_a.facing;
    basic = true;
  } else {
    // memory_b serves from the turn after it was noted: with a note from turn 12, turn 12 is
    // refused, turn 13 sets basic, and from turn 14 on the direction is tried with basic false.
    if (ai_.memory_b.facing == -1 || turn() <= as_turn(ai_.memory_b.turn)) return false;
    facing = ai_.memory_b.facing;
    basic = turn() == as_turn(ai_.memory_b.turn) + 1u;
  }
  // Held in a local so that the treatment lasts until the choice below has returned.
  const std::shared_ptr<meddling_scope_t> scope = treat_meddling_as_usual();
  if (const std::int32_t r = choose({facing, basic, false, true}); r != 0) {
    result = r;
    return true;
  }
  return false;
}

std::int32_t enemy_turn_t::movement_gate() {
  if (!may_move_) return -2;
  log_t& log = get_unit_log(unit_);
  // For a unit without the passive a leftover value is cleared before the test below, so it does
  // not cost that unit its movement.
  if (log.alternate_turn != 0 && !unit_.has_passive(second_wait_kind)) log.alternate_turn = 0;
  if (log.alternate_turn != 0) return -2;
  if (!can_move(unit_)) return -2;
  // Movement starts with pass 2. In pass 1 an afraid unit gets 0, which leaves its held-back
  // action for a later pass in which it can try to flee first.
  if (phase_ < 2) return not_afraid_ ? -2 : 0;
  return 1;
}

void enemy_turn_t::perceive() {
  room_ = room_of(top_left(unit_));
  seen_ = player_ != nullptr && !act::is_unit_free(*player_) && in_view(*player_, room_);
  if (system_ != nullptr) {
    for (const std::weak_ptr<unit::unit_t>& weak : system_->guarded_units) {
      const std::shared_ptr<unit::unit_t> y = weak.lock();
      if (y == nullptr || !choice::is_alive(*y) || !perceivable_watched(*y) || !in_view(*y, room_)) continue;
      // Keyed by room, so later stages can ask with count(room_) whether a target shares the
      // unit's room.
      perceived_.emplace(room_of(top_left(*y)), y);
    }
  }
  old_wait_ = ai_.wait_count;
  if (perceived_.empty()) {
    // The player is entered even when unseen, which gives the room test and the view test in
    // chase_update() a target; aware_ still depends on seen_ alone here.
    if (const std::shared_ptr<unit::unit_t> player = shared_player()) {
      perceived_.emplace(room_of(top_left(*player)), player);
    }
    perceived_any_ = false;
    aware_ = seen_;
    if (seen_) {
      ai_.wait_count = 2;
    } else if (ai_.wait_count != 0) {
      --ai_.wait_count;
    }
  } else {
    perceived_any_ = true;
    aware_ = true;
    ai_.wait_count = 2;
  }
}

bool enemy_turn_t::blind_walk() {
  step_cell_list steps;
  if (room_ == passage) {
    // In a passage the one candidate is the cell straight ahead, so a blocked unit goes on to
    // fallback() instead of picking another direction here.
    steps.push_back(make_step_cell(top_left(unit_), unit_.dir));
  } else {
    steps = random_steps(unit_);
    const auto ahead = std::find_if(steps.begin(), steps.end(), [&](const step_cell_t& s) { return s.dir == unit_.dir; });
    // Brings the step straight ahead to the front and keeps the order of the rest: directions 3,
    // 5, 1 for a unit facing 1 become 1, 3, 5.
    if (ahead != steps.end()) std::rotate(steps.begin(), ahead, ahead + 1);
  }
  if (!moved([&](act_orders_t& o) { return try_steps_any(o, unit_, move_mode_, 0, steps); })) return false;
  chase_update(room_, 0, 2);
  return true;
}

void enemy_turn_t::reach_fear_visit(unit::unit_t& y) {
  // A unit can be in perceived_ and in guarded_units at once; the set keeps it from being tested
  // twice.
  if (!fear_met_.insert(&y).second) return;
  // Fear can only be switched on here. Once it is, the units that follow are recorded but no
  // longer tested.
  if (not_afraid_ && y.refresh_passive_flag().kind == fear_touch_kind) not_afraid_ = !foe_in_reach_test(y, unit_);
}

bool enemy_turn_t::reach_fear() {
  if (choice::info_bit(unit_, 70, 4)) {
    for (const auto& [room, y] : perceived_) reach_fear_visit(*y);
    if (system_ != nullptr) {
      for (const std::weak_ptr<unit::unit_t>& weak : system_->guarded_units) {
        if (const std::shared_ptr<unit::unit_t> y = weak.lock()) reach_fear_visit(*y);
      }
    }
  }
  if (not_afraid_) {
    ai_.counter_a = 0;
    return false;
  }
  // counter_a limits the attempts to flee to an exit. At zero the afraid unit goes on to the later
  // stages, which flee from the player directly.
  if (ai_.counter_a <= 0) return false;
  --ai_.counter_a;
  ai_.patience = std::max(ai_.patience, 2);
  if (room_ == passage) {
    ai_.counter_a = 0;
    return false;
  }
  if (player_ == nullptr) return false;
  if (!moved([&](act_orders_t& o) { return flee_to_exit(o, unit_, move_mode_, room_, *player_); })) return false;
  chase_update_default();
  return true;
}

void enemy_turn_t::patience() {
  if (alert()) {
    // In an alert the value is rebuilt at each step: with a target noticed -3 becomes 3 and 0
    // becomes 1, otherwise it drops to 0 and run() leaves out the chase.
    ai_.patience = aware_ ? std::max(std::abs(ai_.patience), 1) : 0;
  } else if (ai_.patience == 0 && ai_.sweep_sign == 0) {
    // Neither a chase nor a sweep is under way. A noticed target gives one step of patience, or 15
    // if it shares the room; the argument -1 makes chase_update() leave out the view test.
    chase_update(room_, aware_ ? 1 : -1, 1);
  } else if (ai_.player_moved && aware_) {
    chase_update(room_, 1, 1);
  } else if (not_afraid_ && ai_.patience < 3) {
    // perceived_ may hold an unseen player, so being in the same room is enough for the full
    // patience.
    if (room_ != passage && perceived_.count(room_) != 0) {
      ai_.patience = chase_patience;
    } else if (aware_) {
      ai_.patience = 1;
    }
  }
  ai_.player_moved = false;
}

bool enemy_turn_t::leaves_adjacency(const h_rect_t<int>& partner, const step_cell_t& step) const {
  const h_rect_t<int> own = unit_.area();
  // The whole body is shifted at its present size, so a unit larger than one cell is judged by its
  // full area.
  const h_rect_t<int> moved_rect = {step.x, step.y, step.x + (own.right - own.left), step.y + (own.bottom - own.top)};
  return !is_adjacent_rect(partner, moved_rect);
}

std::int32_t enemy_turn_t::chase_routes(bool local_for_player) {
  const bool player_visible = player_ != nullptr && !act::is_unit_free(*player_);
  if (player_ != nullptr && (seen_ || (alert() && player_visible))) {
    const std::int32_t r =
        moved([&](act_orders_t& o) { return route_to_unit(o, unit_, route(0, local_for_player), *player_); });
    if (r > 0) {
      chase_update_default();
      return -1;
    }
    // A negative route result ends the step only if the player already lies within the unit's own
    // reach; the unit then holds its place.
    const info::skillinf_t* const reach = r < 0 ? reach_skill_of(unit_) : nullptr;
    if (reach != nullptr && in_own_reach_test(unit_, *player_, *reach)) {
      chase_update_default();
      return -1;
    }
    note_hidden_blocker();
  }
  if (perceived_any_) {
    // Targets come in order of room number, those in passages (-1) first. Here a nonzero route
    // result of either sign ends the step.
    for (const auto& [room, y] : perceived_) {
      const h_rect_t<int> target = y->area();
      if (moved([&](act_orders_t& o) { return route_search(o, unit_, route(0, true), target); }) != 0) {
        chase_update_default();
        return -1;
      }
      note_hidden_blocker();
    }
  }
  return 1;
}

std::int32_t enemy_turn_t::chase() {
  // Paid before it is known whether the chase works; chase_update() may set it anew after a
  // success. From 15 it falls to 14, then returns to 15 if a target shares the room, or becomes 2
  // if one is merely in view.
  --ai_.patience;
  if (!not_afraid_) {
    if (player_ != nullptr && moved([&](act_orders_t& o) { return flee_from_unit(o, unit_, move_mode_, *player_); })) {
      chase_update_default();
      return -1;
    }
    return 1;
  }
  if (const std::shared_ptr<unit::unit_t> partner = take_choice(ai_.side_step)) {
    bool stepped = false;
    if (is_adjacent_rect(partner->area(), unit_.area())) {
      step_cell_list steps = random_steps(unit_);
      const h_rect_t<int> partner_area = partner->area();
      // Random steps are narrowed to those after which the unit still touches its partner; if none
      // is left, no step is tried.
      std::erase_if(steps, [&](const step_cell_t& s) { return leaves_adjacency(partner_area, s); });
      stepped = !steps.empty() &&
                moved([&](act_orders_t& o) { return try_steps(o, unit_, 2, 1, steps, 3); }) > 0;
    }
    if (stepped) {
      if (move_mode_ == 1) {
        if (const info::conditioninf_t* const condition = info::conditioninf_find(side_step_condition)) {
          unit_.add_condition(*condition, 1);
        }
      }
      chase_update_default();
      return -1;
    }
    // The choice has been taken by now, so the action is tried again only if try_action() reached
    // its action stage and no other live choice remains.
    act_later_ = no_step_choice();
    ai_.sweep_sign = 0;
    return 2;
  }
  if (chase_routes(seen_) < 0) return -1;
  // Patrolling could clear the noted blocker through chase_update(). Ending with 0 keeps it for
  // try_action(), which turns to that direction on a later turn.
  if (move_mode_ != 1 && ai_.memory_b.facing != -1) return 0;
  return 1;
}

std::int32_t enemy_turn_t::patrol() {
  if (room_ == passage || alert()) {
    ai_.sweep_sign = 0;
    return 2;
  }
  const std::vector<stratum::grid_no>& exits = stratum::room_exit_cells(system_->floor, room_);
  const std::deque<std::int32_t>& trail = ai_.trail;
  // The unit has just come in from a passage: in room 4, trail rooms 4, -1 count, as does a first
  // entry of -1, but 4, 4 does not.
  const bool entered = trail.size() >= 2 && ((room_of(trail[0]) == room_ && room_of(trail[1]) == passage) ||
                                             room_of(trail[0]) == passage);
  if ((ai_.sweep_sign == 0 && exits.empty()) || entered || (ai_.sweep_sign == 0 && trail.empty())) {
    Xorshift::xorshift_t<64>& g0 = ai_.randoms[0];
    const bool one_step = choice::info_bit(unit_, 72, 0);
    // The size is the number of patrol steps, the sign the way round the room. A draw of 0 to 20
    // gives 10 to 30 steps; with the info bit set it is a single one.
    ai_.sweep_sign = one_step ? 1 : static_cast<std::int32_t>(Xorshift::xorshift64_below(g0, 21)) + 10;
    if (Xorshift::xorshift_chance(g0, 0.5)) ai_.sweep_sign = -ai_.sweep_sign;
  }
  if (ai_.sweep_sign == 0) return 2;

  const h_rect_t<int> own = unit_.area();
  if (ai_.goal_cell != -1) {
    const horizontal_t<int> goal = stratum::grid_cell_from_index(ai_.goal_cell);
    // A goal counts as reached within one cell of the body: a 1x1 unit at x 5 accepts a goal at x
    // 4, 5 or 6, and likewise for y.
    const bool near = goal.x >= own.left - 1 && goal.x < own.right + 1 && goal.y >= own.top - 1 && goal.y < own.bottom + 1;
    if (room_of(ai_.goal_cell) != room_ || near) ai_.goal_cell = -1;
  }
  if (ai_.goal_cell == -1) {
    const h_rect_t<int> r = stratum::room_rect(system_->floor, room_);
    const std::int32_t h = r.bottom - r.top;
    const std::int32_t w = r.right - r.left;
    const std::int32_t cy = r.top + h / 2;
    const std::int32_t cx = r.left + w / 2;
    std::int32_t sx = own.left >= cx ? 1 : -1;
    std::int32_t sy = own.top >= cy ? 1 : -1;
    // Flipping one of the two signs selects a neighbouring quarter of the room. Which one is
    // flipped depends on the sweep's sign, so successive goals circle the room one way or the
    // other.
    if (ai_.sweep_sign > 0) {
      sy = -sy;
    } else {
      sx = -sx;
    }
    Xorshift::xorshift_t<64>& g0 = ai_.randoms[0];
    // Both offsets come from the unit's own generator; swapping the two draws would change the
    // goals that a given generator state yields.
    const std::int32_t j1 = Xorshift::xorshift_random_range({-1, 1}, g0);
    const std::int32_t j2 = Xorshift::xorshift_random_range({-1, 1}, g0);
    // sy steers x and sx steers y. Take a room with left 10, right 22, top 4, bottom 12, a unit at
    // (12, 6) and a positive sweep: sx is -1 and sy becomes 1, so gx is 10 + 36 / 4 = 19 and gy is
    // 4 + 8 / 4 = 6, each shifted by -1 to 1. Seen from there, the next goal lies around (19, 10).
    std::int32_t gx = r.left + (sy >= 0 ? 3 * w : w) / 4 + j1;
    std::int32_t gy = r.top + (sx >= 0 ? 3 * h : h) / 4 + j2;
    // Keeps the offset from leaving a tiny room: with left 10 and right 12, a gx of 9 becomes 10.
    gx = gx < cx ? std::max(gx, r.left) : std::min(gx, r.right - 1);
    gy = gy < cy ? std::max(gy, r.top) : std::min(gy, r.bottom - 1);
    ai_.goal_cell = static_cast<std::int32_t>(stratum::grid_index_xy(gx, gy));
  }
  const horizontal_t<int> goal = stratum::grid_cell_from_index(ai_.goal_cell);
  ai_.sweep_sign += ai_.sweep_sign > 0 ? -1 : 1;
  // The last step of the sweep forgets the goal cell but still walks toward the copy in goal.
  if (ai_.sweep_sign == 0) {
    ai_.step_count = 0;
    ai_.goal_cell = -1;
    ai_.exit_memory.clear();
  }
  const target_memory_t memory_b = ai_.memory_b;
  const horizontal_t<int> before = top_left(unit_);
  const std::int32_t goal_kept = ai_.goal_cell;
  const bool ok = moved([&](act_orders_t& o) { return step_to_cell(o, unit_, move_mode_, 0, 1, goal); });
  // The value from before the call is put back, so a goal dropped at the end of the sweep stays
  // dropped and a current one survives.
  ai_.goal_cell = goal_kept;
  if (ok) {
    chase_update(room_, 0, 2);
    const horizontal_t<int> after = top_left(unit_);
    // chase_update() has just cleared memory_b. If the unit did not leave its cell, the blocked
    // direction still applies and is restored.
    if (memory_b.facing != -1 && after.x == before.x && after.y == before.y) ai_.memory_b = memory_b;
    ++ai_.step_count;
    return -1;
  }
  if (ai_.sweep_sign == 0) chase_update_default();
  return 2;
}

std::int32_t enemy_turn_t::fallback() {
  if (room_ == passage) {
    const std::int32_t r = moved([&](act_orders_t& o) { return retreat_along_trail(o, unit_, move_mode_); });
    if (r > 0) {
      chase_update_default();
      return -1;
    }
    if (r < 0) return end();
    // A coin toss decides between heading for the player and keeping away. An afraid unit draws no
    // number and goes on to the flight below.
    if (not_afraid_ && Xorshift::xorshift_chance(ai_.randoms[0], 0.5)) {
      if (player_ == nullptr) return end();
      const std::int32_t r2 = moved([&](act_orders_t& o) { return route_to_unit(o, unit_, route(1, aware_), *player_); });
      if (r2 != 0) {
        chase_update_default();
        return -1;
      }
      note_hidden_blocker();
      return end();
    }
    if (player_ != nullptr && moved([&](act_orders_t& o) { return flee_from_unit(o, unit_, move_mode_, *player_); })) {
      chase_update_default();
      return -1;
    }
    return end();
  }
  if (not_afraid_ && alert()) {
    if (chase_routes(seen_) < 0) return -1;
    return end();
  }
  const std::vector<stratum::grid_no>& exits = stratum::room_exit_cells(system_->floor, room_);
  if (not_afraid_ && old_wait_ > 0) {
    // While the last sighting is recent, the exit recorded for the player becomes the goal,
    // provided it belongs to this room.
    if (auto* const player = dynamic_cast<unit::player_unit_t*>(player_); player != nullptr && player->pc != nullptr) {
      const std::int32_t v = get_pc(*player).room_exit_cell;
      if (ai_.goal_cell != v && is_exit_of(exits, v)) ai_.goal_cell = v;
    }
  }
  // patrol() raises this count too. At 100 a goal that is one of this room's exits is kept and the
  // exit memory emptied; another goal is dropped and the memory cut down to this room's exits.
  if (++ai_.step_count >= step_count_limit) {
    ai_.step_count = 0;
    if (is_exit_of(exits, ai_.goal_cell)) {
      ai_.exit_memory.clear();
    } else {
      ai_.goal_cell = -1;
      std::erase_if(ai_.exit_memory, [&](std::int32_t cell) { return !is_exit_of(exits, cell); });
    }
  }
  if (moved([&](act_orders_t& o) { return wander_to_exit(o, unit_, move_mode_, room_); })) {
    chase_update_default();
    return -1;
  }
  return end();
}

std::int32_t enemy_turn_t::end() {
  if (!act_later_) return 0;
  return choose({-1, false, true, true});
}

// v chooses the rule when no target shares the room: above 0 sets k outright, 0 sets k if a target
// is in view, and -1 does neither. Failing these, a unit fresh from a room into a passage gets 0,
// and otherwise the patience stays. memory_b is cleared on each path, so a caller that needs it
// must copy it first, as patrol() does.
void enemy_turn_t::chase_update(std::int32_t room, std::int32_t v, std::int32_t k) {
  ai_.player_moved = false;
  if (room != passage && perceived_.count(room) != 0 && !sight_.whole_floor) {
    ai_.patience = chase_patience;
  } else if (v > 0) {
    ai_.patience = k;
  } else if (v == 0 && std::any_of(perceived_.begin(), perceived_.end(), [&](const auto& entry) {
               const unit::unit_t& y = *entry.second;
               return perceivable_watched(y) && in_view(y, room);
             })) {
    ai_.patience = k;
  } else if (room == passage && !ai_.trail.empty() && room_of(ai_.trail[0]) != passage) {
    ai_.patience = 0;
  }
  ai_.memory_b.clear();
}

void enemy_turn_t::note_hidden_blocker() {
  auto& map = blockers_.units;
  // One note is made per enemy_turn_t at most; the map is emptied at the end regardless, so the
  // next route starts without old entries.
  if (!noted_ && map != nullptr && !map->empty()) {
    const bool own_party = party_byte(unit_) != 0;
    std::erase_if(*map, [&](const auto& entry) {
      return entry.second == nullptr || (party_byte(*entry.second) != 0) == own_party;
    });
    if (!map->empty() && as_turn(unit_.dir) < 8u) {
      // The direction nearest to the facing wins, alternating outwards: a unit facing 2 looks at
      // 2, 1, 3, 0, 4, 7, 5 and 6.
      for (const std::int32_t k : {0, -1, 1, -2, 2, -3, 3, 4}) {
        const std::int32_t d = stratum::rotate_direction8(unit_.dir, k);
        if (map->count(d) == 0) continue;
        const stratum::grid_offset step = stratum::dir_offset(d);
        const horizontal_t<int> at = top_left(unit_);
        const std::int32_t cell = static_cast<std::int32_t>(stratum::grid_index({at.x + step.dx, at.y + step.dy}));
        // An unchanged note keeps its first turn, since try_action() measures its age from it;
        // writing it again would make an old note look new.
        if (!(ai_.memory_b.cell == cell && ai_.memory_b.facing == d)) {
          ai_.memory_b.assign(cell, d, static_cast<std::int32_t>(turn()));
        }
        noted_ = true;
        break;
      }
    }
  }
  if (map != nullptr) map->clear();
}

}  // namespace enemy_turn_steps

std::int32_t run_enemy_turn(order_list& orders, std::shared_ptr<act::action_t>* action_out, unit::enemy_unit_t& enemy,
                            std::int32_t move_mode, unit::unit_t* player, std::int32_t phase_kind, bool may_act,
                            bool may_move_freely) {
  // Leaving this function destroys the guard, which puts a unit still on its reserved cell back in
  // place.
  enemy_turn_steps::enemy_turn_t turn(orders, action_out, enemy, move_mode, player, phase_kind, may_act, may_move_freely);
  return turn.run();
}

}  // namespace tovrane::battle::logic
