// The act orders and suborders the action resolver records while it works an action out: HP
// figures, figures shown or erased, shakes, radar marks, objects let go, what an action cost,
// the act action itself with its player snapshot, throw records and unit views, and the sink
// that lets a fallen unit's items go. Every maker only fills fields; suborders are appended at
// the end of the action's list unless said otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "battle/gameid.h"
#include "battle/logic/orders/log_orders.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::unit {
class unit_t;
class litem_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

using figure_list_t = std::vector<act::show_entry_t>;

// Appends a made suborder at the end of the action's list and answers it (the list owns it).
template <class Suborder>
Suborder* append_suborder(act::action_t& action, std::unique_ptr<Suborder> made) {
  Suborder* const kept = made.get();
  action.suborders.push_back(std::move(made));
  return kept;
}

// A unit's HP at moment 7: the view of the unit with its HP now, its maximum, whether it is
// dying (handed on as the footer's tag) and the show flag (the requested amount is shown).
act::show_hp_t* add_show_hp(act::action_t& action, const unit::unit_t& unit, double hp, double hp_max, bool dying,
                            bool show);

// One entry: the id and a weak reference to the unit.
figure_list_t make_figure_list(gameid::UNIT_ID id, const std::shared_ptr<unit::unit_t>& unit);
// Shows at moment 3 every listed figure whose unit still lives.
act::shows_so<3>* make_show_hide_so(act::action_t& action, figure_list_t&& figures, bool first, bool second,
                                    std::int32_t parameter);

// One figure erased at moment 3 (4 when late); `held` is let go first.
std::unique_ptr<act::erase_actors_t> make_erase_actors(gameid::UNIT_ID id, const std::shared_ptr<void>& held, bool late);
std::unique_ptr<act::erase_actors_t> make_erase_actors_ex(gameid::UNIT_ID id, const std::shared_ptr<void>& held,
                                                          bool late, std::int32_t extra);
act::erase_actors_t* push_erase_actors(act::action_t& action, gameid::UNIT_ID id, const std::shared_ptr<void>& held,
                                       bool late);
// A figure erased at once at moment 3.
act::erase_actor_t* add_erase_actor(act::action_t& action, gameid::UNIT_ID id);

std::unique_ptr<act::shake_so> make_shake_so(double strength, double duration, bool late, double lead);
act::shake_so* push_shake(act::action_t& action, double strength, double duration, bool late, double lead);

// The reference is kept until moment 2 (`make_discard_object`) or 3 (`make_discard_object_a`).
std::unique_ptr<act::discard_object_t<2>> make_discard_object(std::shared_ptr<void>&& held);
std::unique_ptr<act::discard_object_t<3>> make_discard_object_a(std::shared_ptr<void>&& held);

// Puts the suborder first, the others following in their order.
act::suborder_t* push_front_suborder(act::action_t& action, std::unique_ptr<act::suborder_t> suborder);
// Moves a suborder to the end of the list; an empty pointer appends nothing (answers null).
act::suborder_t* push_owned_suborder(act::action_t& action, std::unique_ptr<act::suborder_t>&& suborder);

act::touch_ladar_so* add_touch_ladar_so(act::action_t& action, std::vector<std::uint32_t>&& cells);
// What the unit's action cost, with every value unset: until filled it shows nothing.
std::unique_ptr<act::show_consumed_t> make_show_consumed(gameid::UNIT_ID id);

// The player as an action finds it: its id and area, or 0 and the unset area without one.
struct player_snapshot_t {
  gameid::UNIT_ID id = gameid::UNIT_NONE;
  h_rect_t<int> area = act::unset_area;
};
player_snapshot_t snapshot_player_unit(system_t& system);

// The act action of one use (object and count in one allocation): the battle, its sequence,
// the player's snapshot, the user's view and area, the flag (`word` not 0), the skill record,
// the item's record, the value, and, for a skill with bit 0x10 of its flag byte 81, the allies
// alive now.
std::shared_ptr<act::action_t> make_act_action(system_t& system, const act::user_t& user, std::uint32_t word,
                                               const info::skillinf_t& record, const info::skillinf_t* item_record,
                                               std::int32_t value);

// The values of a throw as the resolver works them out.
struct throw_values_t {
  std::int32_t object = 0;
  float direction = 0.0f;
  horizontal_t<int> start_cell{};
  horizontal_t<int> end_cell{};
  std::shared_ptr<void> held;
  float value_a = 0.0f;
  float value_b = 0.0f;
  double ratio = 1.0;
  bool passive = false;
};
// Lands on `landing`, without bounces.
std::unique_ptr<act::throw_record_t> make_throw_record(const throw_values_t& values, horizontal_t<int> landing);
// Lands on the end cell after `bounces` bounces.
std::unique_ptr<act::throw_record_t> make_throw_record_b(const throw_values_t& values, std::int32_t bounces);

// The view of the unit under `id`, made from the unit when the map has none.
act::unit_t& find_or_add_unit_view(std::map<gameid::UNIT_ID, act::unit_t>& views, gameid::UNIT_ID id,
                                   const unit::unit_t& unit);

// What the walk over a fallen unit's items calls for each item: the item, where its figure's
// removal attaches, and the figure's reference.
using discard_sink_t = std::function<void(const unit::unit_t&, const std::shared_ptr<unit::litem_t>&,
                                          const std::shared_ptr<driver::has_push_t>&, std::shared_ptr<void>&&)>;
// The item's figure is dropped, then a discard order of `fallen` keeps the figure's reference
// until it has played (appended to `orders`). Both captures outlive the walk.
discard_sink_t make_discard_sink(order_list& orders, const unit::unit_t& fallen);

}  // namespace tovrane::battle::logic
