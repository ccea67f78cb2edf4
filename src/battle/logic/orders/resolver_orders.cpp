/*
 * Builds the suborders, records and actions used while an action is resolved. The small makers
 * fill one object each, and the adding forms hand it to `append_suborder`, apart from
 * `push_front_suborder`, which puts it at the head of the list. `make_act_action` creates the
 * action itself, copying the order sequence and the player's state at that moment.
 * `make_discard_sink` returns a callback that works later on references to its arguments, so those
 * must outlive it.
 */
#include "battle/logic/orders/resolver_orders.h"

#include "battle/logic/registry/walk_bodies.h"
#include "battle/system/services.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

namespace {

// Bit of the skill's flag byte 81: the action lists the allies alive when it is made.
constexpr std::uint8_t companions_alive_flag = 0x10;

// `N` is the moment until which the reference is kept; the public makers fix it at 2 and 3.
template <std::uint32_t N>
std::unique_ptr<act::discard_object_t<N>> make_held_until(std::shared_ptr<void>&& held) {
  auto made = std::make_unique<act::discard_object_t<N>>();
  made->held = std::move(held);
  return made;
}

// Fills what both throw records share. `landing_cell` and `bounces` are left for the caller, and
// both public makers set them.
std::unique_ptr<act::throw_record_t> make_throw_base(const throw_values_t& values) {
  auto record = std::make_unique<act::throw_record_t>();
  record->object = values.object;
  record->direction = values.direction;
  record->start_cell = values.start_cell;
  record->end_cell = values.end_cell;
  record->held = values.held;
  record->value_a = values.value_a;
  record->value_b = values.value_b;
  // Caps the ratio at 1.0: 1.5 becomes 1.0 and 0.4 stays. There is no lower limit, so negative
  // values pass through, and NaN fails the comparison and becomes 1.0.
  record->ratio = values.ratio < 1.0 ? values.ratio : 1.0;
  record->passive = values.passive;
  return record;
}

}  // namespace

act::show_hp_t* add_show_hp(act::action_t& action, const unit::unit_t& unit, const double hp, const double hp_max,
                            const bool dying, const bool show) {
  auto made = std::make_unique<act::show_hp_t>();
  // The cast selects the `act::unit_t` base, so this assignment fills only the unit's part of the
  // suborder; the HP values follow separately.
  static_cast<act::unit_t&>(*made) = act::unit_t(unit);
  // A new HP record is made for each suborder, so a later report does not change the figures of an
  // earlier one.
  made->hp = std::make_shared<act::hp_ex>();
  made->hp->after = hp;
  made->hp->max = hp_max;
  made->hp->tag = dying ? 1 : 0;
  made->hp->show_requested = show;
  return append_suborder(action, std::move(made));
}

// The entry holds the unit weakly and does not keep it alive. A null unit still gives one entry,
// with the id and an empty weak reference.
figure_list_t make_figure_list(const gameid::UNIT_ID id, const std::shared_ptr<unit::unit_t>& unit) {
  return figure_list_t{act::show_entry_t{id, std::weak_ptr<void>(unit)}};
}

act::shows_so<3>* make_show_hide_so(act::action_t& action, figure_list_t&& figures, const bool first,
                                    const bool second, const std::int32_t parameter) {
  auto made = std::make_unique<act::shows_so<3>>();
  made->targets = std::move(figures);
  made->timing_flag = first;
  made->second_flag = second;
  made->priority = parameter;
  return append_suborder(action, std::move(made));
}

// The usual form, with `extra` fixed at 0; `make_erase_actors_ex` lets the caller choose it.
std::unique_ptr<act::erase_actors_t> make_erase_actors(const gameid::UNIT_ID id, const std::shared_ptr<void>& held,
                                                       const bool late) {
  return make_erase_actors_ex(id, held, late, 0);
}

std::unique_ptr<act::erase_actors_t> make_erase_actors_ex(const gameid::UNIT_ID id, const std::shared_ptr<void>& held,
                                                          const bool late, const std::int32_t extra) {
  return std::make_unique<act::erase_actors_t>(id, held, late, extra);
}

act::erase_actors_t* push_erase_actors(act::action_t& action, const gameid::UNIT_ID id,
                                       const std::shared_ptr<void>& held, const bool late) {
  return append_suborder(action, make_erase_actors(id, held, late));
}

// Erases a single figure without fading it and without holding an object; use `push_erase_actors`
// when something must be held.
act::erase_actor_t* add_erase_actor(act::action_t& action, const gameid::UNIT_ID id) {
  auto made = std::make_unique<act::erase_actor_t>();
  made->unit = id;
  made->fade = 0.0;
  made->late = false;
  return append_suborder(action, std::move(made));
}

std::unique_ptr<act::shake_so> make_shake_so(const double strength, const double duration, const bool late,
                                             const double lead) {
  auto made = std::make_unique<act::shake_so>();
  made->strength = strength;
  made->duration = duration;
  made->late = late;
  made->lead = lead;
  return made;
}

act::shake_so* push_shake(act::action_t& action, const double strength, const double duration, const bool late,
                          const double lead) {
  return append_suborder(action, make_shake_so(strength, duration, late, lead));
}

std::unique_ptr<act::discard_object_t<2>> make_discard_object(std::shared_ptr<void>&& held) {
  return make_held_until<2>(std::move(held));
}

std::unique_ptr<act::discard_object_t<3>> make_discard_object_a(std::shared_ptr<void>&& held) {
  return make_held_until<3>(std::move(held));
}

// Each call goes ahead of what is already there, so adding A and then B leaves B first. The
// pointer is inserted without a null test, so the caller must pass a real suborder.
act::suborder_t* push_front_suborder(act::action_t& action, std::unique_ptr<act::suborder_t> suborder) {
  act::suborder_t* const kept = suborder.get();
  action.suborders.insert(action.suborders.begin(), std::move(suborder));
  return kept;
}

act::suborder_t* push_owned_suborder(act::action_t& action, std::unique_ptr<act::suborder_t>&& suborder) {
  // A null suborder adds nothing to the list, and the caller sees that from the null result.
  if (!suborder) return nullptr;
  return append_suborder(action, std::move(suborder));
}

act::touch_ladar_so* add_touch_ladar_so(act::action_t& action, std::vector<std::uint32_t>&& cells) {
  auto made = std::make_unique<act::touch_ladar_so>();
  made->cells = std::move(cells);
  return append_suborder(action, std::move(made));
}

std::unique_ptr<act::show_consumed_t> make_show_consumed(const gameid::UNIT_ID id) {
  auto made = std::make_unique<act::show_consumed_t>();  // every value starts unset
  made->unit = id;
  return made;
}

// Without a player the result is a default snapshot, whose id `make_act_action` compares with
// `UNIT_NONE`. The area is a copy and does not follow the player's later moves.
player_snapshot_t snapshot_player_unit(system_t& system) {
  const std::shared_ptr<unit::unit_t> player = system.player();
  if (!player) return {};
  return {static_cast<gameid::UNIT_ID>(player->id), player->has_area_t::area};
}

std::shared_ptr<act::action_t> make_act_action(system_t& system, const act::user_t& user, const std::uint32_t word,
                                               const info::skillinf_t& record, const info::skillinf_t* item_record,
                                               const std::int32_t value) {
  auto action = std::make_shared<act::action_t>();
  // The action keeps a plain pointer, so the battle system must outlive it.
  action->system = &system;
  // Copied now, so the action keeps its number when the battle's sequence moves on.
  action->serial = system.order_sequence;
  action->user = user;
  // Only whether the word is zero matters here: 0x0200 and 1 both give true.
  action->action_flag = word != 0;
  action->skill = record;
  action->item_record = item_record;
  action->value = value;
  const player_snapshot_t player = snapshot_player_unit(system);
  action->take_player(player.id != gameid::UNIT_NONE ? system.player().get() : nullptr);
  // This is the area the user had before, not the one where it stands now.
  action->user_area = user.area_before;
  // The list is filled only for skills with this bit; for the others `valets` is left alone, so an
  // empty list does not mean that nobody is alive.
  if ((record.skill_flags3() & companions_alive_flag) != 0) {
    // `collect_alive_units` fills plain integers, so the ids pass through this temporary list and
    // are converted one by one.
    std::vector<std::int32_t> alive;
    collect_alive_units(system, alive);
    action->valets.reserve(alive.size());
    for (const std::int32_t id : alive) action->valets.push_back(static_cast<gameid::UNIT_ID>(id));
  }
  return action;
}

// For a throw whose landing cell is chosen separately from `end_cell`; it does not bounce.
std::unique_ptr<act::throw_record_t> make_throw_record(const throw_values_t& values, const horizontal_t<int> landing) {
  auto record = make_throw_base(values);
  record->landing_cell = landing;
  record->bounces = 0;
  return record;
}

// Here the landing cell is the end cell itself, and the caller gives the number of bounces.
std::unique_ptr<act::throw_record_t> make_throw_record_b(const throw_values_t& values, const std::int32_t bounces) {
  auto record = make_throw_base(values);
  record->landing_cell = values.end_cell;
  record->bounces = bounces;
  return record;
}

// An existing view is returned unchanged and `unit` is ignored, so the first snapshot for an id
// stays. With views 3 and 7, id 5 stops at 7, differs and is inserted before it, while id 7
// returns the stored view. The search result serves as the insertion hint, which saves a second
// search. Map references stay valid when more views are added.
act::unit_t& find_or_add_unit_view(std::map<gameid::UNIT_ID, act::unit_t>& views, const gameid::UNIT_ID id,
                                   const unit::unit_t& unit) {
  const auto found = views.lower_bound(id);
  if (found != views.end() && found->first == id) return found->second;
  return views.emplace_hint(found, id, act::unit_t(unit))->second;
}

// The callback captures both arguments by reference, so the order list and the fallen unit must
// still exist whenever it runs. It ignores the unit passed to it and uses `fallen` throughout.
discard_sink_t make_discard_sink(order_list& orders, const unit::unit_t& fallen) {
  return [&orders, &fallen](const unit::unit_t&, const std::shared_ptr<unit::litem_t>& item,
                            const std::shared_ptr<driver::has_push_t>&, std::shared_ptr<void>&& figure) {
    system_t* const system = fallen.system;
    // Each pointer is tested before use, and a missing one skips only this call; the discard order
    // below is recorded in either case.
    if (item && system != nullptr && system->lists != nullptr) system->lists->discard_actor(*item);
    auto order = std::make_shared<act::discard_t>(0);
    order->unit = static_cast<gameid::UNIT_ID>(fallen.id);
    order->objects.assign(1, figure);
    orders.push_back(std::move(order));
  };
}

}  // namespace tovrane::battle::logic
