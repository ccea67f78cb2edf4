/*
 * Builds the orders and suborders that effect actions record. The `make_` functions fill an object
 * and hand its ownership to the caller, while the `add_` and `push_` functions build one and pass
 * it to `append_suborder` for the given action. Values are read when the object is built, so an
 * order shows the state of that moment. Parameters taken as rvalue references are moved on into
 * the new object, and the caller should not count on their contents afterwards.
 */
#include "battle/logic/orders/effect_orders.h"

#include <limits>

#include "battle/logic/orders/resolver_orders.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

// The id goes into `figure`, while `unit` is set to `UNIT_NONE`; code that looks for the removed
// figure must read `figure`.
std::unique_ptr<act::del_unit_actor_t> make_del_unit_actor(const gameid::UNIT_ID id) {
  auto order = std::make_unique<act::del_unit_actor_t>(0);
  order->unit = gameid::UNIT_NONE;
  order->detached = true;
  order->figure = id;
  order->fade = 0.0;
  return order;
}

// The order shares ownership of `held` and the caller keeps its own reference. `assign(1, held)`
// leaves exactly one element, so an empty `held` still gives a list of one empty reference.
std::unique_ptr<act::discard_t> make_discard_order(const unit::unit_t& unit, const std::shared_ptr<void>& held) {
  auto order = std::make_unique<act::discard_t>(0);
  order->unit = static_cast<gameid::UNIT_ID>(unit.id);
  order->objects.assign(1, held);
  return order;
}

// `area` fills both `origin` and `target`, so the effect has no distance to cover; the target
// unit's id travels in `figure`.
std::unique_ptr<act::singly_od> make_singly_od(const unit::unit_t& unit, const std::int32_t effect_id,
                                               const gameid::UNIT_ID target, const h_rect_t<int>& area,
                                               const double delay) {
  auto order = std::make_unique<act::singly_od>(0);
  order->unit = static_cast<gameid::UNIT_ID>(unit.id);
  order->effect_id = effect_id;
  order->origin = area;
  order->figure = target;
  order->target = area;
  order->delay = delay;
  return order;
}

act::show_log_t<7>* add_show_log7(act::action_t& action, wstring_t&& text) {
  return append_suborder(action, make_show_log_moved<7>(std::move(text)));
}

act::discard_object_t<3>* add_discard_object(act::action_t& action, std::shared_ptr<void>&& held) {
  return append_suborder(action, std::make_unique<act::discard_object_t<3>>(std::move(held)));
}

act::discard_object_t<6>* add_discard_object_ex(act::action_t& action, std::shared_ptr<void>&& held) {
  return append_suborder(action, std::make_unique<act::discard_object_t<6>>(std::move(held)));
}

act::update_marker_t* add_update_marker(act::action_t& action, const std::int32_t mode,
                                        const std::uint32_t flag_source) {
  auto made = std::make_unique<act::update_marker_t>();
  made->set_mode = true;
  made->mode = mode;
  // Only bit 8 of the source counts: 0x0100 gives true, 0x00FF gives false.
  made->refresh = ((flag_source >> 8) & 0x01u) != 0;
  // NaN is unequal to every number and to itself, so a reader has to detect it with `isnan` rather
  // than by comparing.
  made->delay = std::numeric_limits<double>::quiet_NaN();
  return append_suborder(action, std::move(made));
}

std::unique_ptr<act::hide_marker_t> make_hide_marker(const gameid::UNIT_ID id, const std::shared_ptr<void>& owner) {
  auto made = std::make_unique<act::hide_marker_t>();
  made->unit = id;
  made->owner = owner;
  return made;
}

// The list is taken as it is: an empty one gives a suborder without units, and duplicate ids stay
// in it.
std::unique_ptr<act::erase_actors_t> make_erase_actors_moved(std::vector<gameid::UNIT_ID>&& ids) {
  auto made = std::make_unique<act::erase_actors_t>();
  made->units = std::move(ids);
  return made;
}

act::erase_actors_t* push_erase_actors_moved(act::action_t& action, std::vector<gameid::UNIT_ID>&& ids) {
  return append_suborder(action, make_erase_actors_moved(std::move(ids)));
}

std::unique_ptr<act::add_actor_t> make_add_actor(const std::shared_ptr<unit::unit_t>& unit, const gameid::UNIT_ID id,
                                                 const double hp, const double hp_max,
                                                 std::vector<std::int32_t>&& conditions,
                                                 std::vector<Interface::aura_request_t>&& auras,
                                                 const std::int32_t appearance, const std::uint8_t flag,
                                                 const std::shared_ptr<void>& held) {
  auto made = std::make_unique<act::add_actor_t>(held);
  made->battle_unit = unit;
  // A null unit is accepted: position and facing then keep the values the suborder was constructed
  // with, while the id, HP and the rest are still filled from the parameters.
  if (unit) {
    // Position and facing are copied here, so a later move of the unit does not change where this
    // figure appears.
    made->x = unit->has_area_t::area.left;
    made->y = unit->has_area_t::area.top;
    made->facing = unit->dir;
  }
  made->unit = id;
  made->hp = hp;
  made->hp_max = hp_max;
  made->conditions = std::move(conditions);
  made->extra = std::move(auras);
  made->appearance = appearance;
  made->flags = flag;
  made->kept_unit = unit;
  return made;
}

std::shared_ptr<act::log_t> make_shared_log_b(const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                                              const wstring_t& text) {
  return make_shared_log(unit, second, text);
}

// The record holds `object` only weakly, so something else must keep it alive, while `token` is
// moved in. The returned reference points into the vector and becomes invalid when a later
// insertion reallocates it; use it before adding the next record.
act::discard_record_t& emplace_discard_record_b(std::vector<act::discard_record_t>& records, const gameid::UNIT_ID id,
                                                const horizontal_t<int> cell, const std::shared_ptr<void>& object,
                                                std::shared_ptr<void>&& token) {
  act::discard_record_t& made = records.emplace_back(id, cell, 0, 0, std::weak_ptr<void>(object), std::move(token));
  made.kind = 0;
  return made;
}

}  // namespace tovrane::battle::logic
