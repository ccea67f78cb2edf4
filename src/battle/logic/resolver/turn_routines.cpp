/*
 * Carries one unit's request through the action resolver and tells the caller whether anything
 * happened and whether the unit changed its cell. The player and floor-object entries first clear
 * the turn tracking, then share `run_unit_action`, which performs the request once or, for a
 * double-action skill, twice through a callback. Orders pile up in the caller's list, and a
 * position snapshot taken before the action picks out the moved units that still get their scoped
 * steps. The automatic item use goes its own way, without the tracking reset or the moved-unit
 * steps.
 */
#include "battle/logic/resolver/turn_routines.h"

#include "battle/act/action.h"
#include "battle/logic/action_context.h"
#include "battle/logic/meddling/treatment_scopes.h"
#include "battle/logic/phase/moved_units.h"
#include "battle/logic/phase/step_walkers.h"
#include "battle/logic/resolver/perform_action.h"
#include "battle/logic/resolver/resolver_rows.h"
#include "battle/logic/status_snapshot.h"
#include "battle/logic/unit_sides.h"
#include "battle/logic/warp/mischance.h"
#include "battle/system/services.h"
#include "battle/system/system.h"
#include "battle/unit/player_unit.h"
#include "data/info/skill_records.h"
#include "data/item/containers/item_equip.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/global_object.h"

namespace tovrane::battle::logic {
// Named rather than anonymous: the unity build joins this file with the other resolver files.
namespace turn_routine_steps {

// The second action adds 1 to either base, so the two bases stand two apart to keep all four
// motions distinct.
constexpr std::int32_t double_first_plain = 0x23020000;
constexpr std::int32_t double_first_other = 0x23020002;

horizontal_t<int> top_left(const unit::unit_t& unit) { return {unit.area().left, unit.area().top}; }

// The resolver gets the address of this by-value copy of `flags`, so whatever it writes there
// never reaches the caller.
std::int32_t perform(order_list& orders, std::shared_ptr<act::action_t>& out, unit::unit_t& unit, bool user_flag,
                     action_context_t& request, const mischance_t* mischance, std::uint8_t flags,
                     std::unique_ptr<follow_up_record_t>* follow_up_record_out) {
  return perform_action(orders, &out, unit, user_flag, request, mischance, 1, 0, nullptr, &flags, nullptr,
                        follow_up_record_out, nullptr, nullptr, 0, 0, {});
}

}  // namespace turn_routine_steps

void reset_turn_tracking(system_t* system, unit::unit_t* player) {
  data::global_object_t& tracking = data::global_object();
  ++tracking.step_count;
  ++tracking.step_count_b;
  tracking.step_flag = false;
  tracking.step_map.clear();
  // Keeps the battle's player alive while the raw pointer taken from it is in use.
  std::shared_ptr<unit::unit_t> held;
  if (player == nullptr && system != nullptr) {
    held = system->player();
    player = held.get();
  }
  // The cast gives null for a null pointer or another kind of unit, and then no marks are touched.
  if (auto* const controlled = dynamic_cast<unit::player_unit_t*>(player)) controlled->marks.clear();
}

bool mark_double_action(order_list& orders, const unit::unit_t& user, std::size_t count, bool first) {
  // With `count` 3 the list must now hold 4 orders. After none or several new orders, the last one
  // cannot be taken for the act order, so nothing is marked.
  if (orders.size() != count + 1) return false;
  auto* const action = dynamic_cast<act::action_t*>(orders.back().get());
  if (action == nullptr || action->user.unit != static_cast<gameid::UNIT_ID>(user.id) ||
      action->motion_id != double_action_motion) {
    return false;
  }
  const bool plain = resolver_rows::bit(action->skill, 85, 0x01) && resolver_rows::bit(action->skill, 86, 0x08);
  const std::int32_t marked = plain ? turn_routine_steps::double_first_plain : turn_routine_steps::double_first_other;
  // A second action without both row bits gets 0x23020002 + 1 = 0x23020003.
  action->motion_id = marked + (first ? 0 : 1);
  return true;
}

std::int32_t perform_double_use(order_list& orders, unit::unit_t& user, action_context_t& request,
                                const mischance_t* first_mischance, const perform_use_t& perform) {
  // Taken before the performance, because the marking finds the new order by comparing against
  // this size.
  const std::size_t before_first = orders.size();
  const std::int32_t first_result = perform(first_mischance, action_flag_announce | action_flag_second);
  if (first_result == 0) return 0;
  std::int32_t result = first_result;
  const bool marked = mark_double_action(orders, user, before_first, true);
  // HP is read again here because the first performance may have cost the user its life or ended
  // the battle.
  if (user.hp_now() >= 1.0 && data::latest_result().result == -1) {
    // Tested after the first performance, so it reflects the user's state at this point. The
    // announce flag is not passed a second time.
    mischance_t second = mischance_test(user, request);
    second.confusion = 0;
    const std::size_t before_second = orders.size();
    const std::int32_t second_result = perform(&second, action_flag_single | action_flag_second);
    // A second performance that did nothing must not hide the first: results 1 then 0 answer 1.
    if (second_result != 0) result = second_result;
    // The second motion is set only when the first was, so an order never carries the second half
    // of a pair alone.
    if (marked) mark_double_action(orders, user, before_second, false);
  }
  return result;
}

std::int32_t run_unit_action(order_list& orders, unit::unit_t& unit, action_context_t& request,
                             const mischance_t* mischance,
                             std::unique_ptr<follow_up_record_t>* follow_up_record_out, bool user_flag) {
  request.automatic = true;
  system_t* const system = unit.system;
  if (system != nullptr) ++system->order_sequence;
  std::shared_ptr<meddling_scope_t> scope;
  // The scope is held in a local until the function returns, so it spans both performances and the
  // moved-unit steps.
  if ((party_byte(unit) & 0x01) != 0 && request.skill != nullptr) scope = treat_meddling_as_usual();
  const horizontal_t<int> start = turn_routine_steps::top_left(unit);
  position_snapshot_t snapshot;
  if (system != nullptr) snapshot = take_position_snapshot(*system);

  std::shared_ptr<act::action_t> out;
  // Both performances of a double use share this one `out`, which later decides where the
  // moved-unit steps go.
  const auto carry_out = [&](const mischance_t* chance, std::uint8_t flags) {
    return turn_routine_steps::perform(orders, out, unit, user_flag, request, chance, flags, follow_up_record_out);
  };
  std::int32_t result = 0;
  // The null test comes first because the row bit is read through the pointer; a request without a
  // skill is performed once.
  if (request.skill == nullptr || !resolver_rows::bit(*request.skill, 82, 0x80)) {
    result = carry_out(mischance, action_flag_announce | action_flag_single);
  } else {
    result = perform_double_use(orders, unit, request, mischance, carry_out);
  }

  if (system != nullptr) {
    const moved_units_t moved = collect_moved_units(snapshot);
    if (!moved.empty()) {
      // The steps join the act order when there is one, and otherwise go straight into the order
      // list.
      if (out != nullptr) {
        run_scoped_steps(*out, moved, true);
      } else {
        run_scoped_steps_to_orders(orders, moved, true);
      }
    }
  }
  const horizontal_t<int> now = turn_routine_steps::top_left(unit);
  // The cell is compared before the result is looked at: a unit pushed from (4, 7) to (5, 7)
  // answers -1 even if the result is 0.
  if (now.x != start.x || now.y != start.y) return -1;
  return result != 0 ? 1 : 0;
}

std::int32_t run_unit_action_reset(order_list& orders, unit::unit_t& player, action_context_t& request,
                                   std::unique_ptr<follow_up_record_t>* follow_up_record_out, bool user_flag) {
  // Must run before the action, so that the action starts with an empty step map and empty marks.
  reset_turn_tracking(player.system, &player);
  return run_unit_action(orders, player, request, nullptr, follow_up_record_out, user_flag);
}

std::int32_t run_trap_action(order_list& orders, unit::unit_t& player, std::int32_t source_id,
                             const info::unitinf_t* source_info, const info::skillinf_t& skill, bool takes_hold) {
  action_context_t request(&skill, source_id, source_info, takes_hold);
  reset_turn_tracking(player.system, &player);
  return run_unit_action(orders, player, request, nullptr, nullptr, false);
}

bool auto_item_action(order_list& orders, unit::unit_t& unit) {
  const data::item_container_t& bag = data::item_table(data::item_box::belongings);
  const std::size_t equipped = data::item_find_equipped(bag, unit.info != nullptr ? unit.info->id() : 0);
  const std::int32_t saved = unit.dir;
  // Half a turn among eight directions: 6 becomes 10 % 8 = 2.
  unit.dir = (saved + 4) % 8;
  // A destructor restores the facing, so the early returns are covered too. It runs at the end of
  // the function, so the unit stays turned during the performance as well as the choice.
  struct facing_restore_t {
    unit::unit_t& unit;
    std::int32_t saved;
    ~facing_restore_t() { unit.dir = saved; }
  } restore{unit, saved};

  system_t* const system = unit.system;
  if (system == nullptr) return false;
  ++system->order_sequence;
  item_use_choice_t choice;
  // The checks run left to right: an index outside the bag or a missing list ends the use before
  // the choice is asked for. The order sequence has already gone up by then.
  if (equipped >= bag.records.size() || system->lists == nullptr ||
      !system->lists->choose_item_use(static_cast<std::int32_t>(equipped), choice) || !choice.user) {
    return false;
  }
  action_context_t request(choice.item_object, choice.skill, choice.item_skill, std::move(choice.item_handle));
  request.motion_skill = request.skill;
  std::shared_ptr<act::action_t> out;
  // The performer is the chosen user, which need not be the unit passed in.
  return turn_routine_steps::perform(orders, out, *choice.user, false, request, nullptr,
                                     action_flag_announce | action_flag_single, nullptr) != 0;
}

}  // namespace tovrane::battle::logic
