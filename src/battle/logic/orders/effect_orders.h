// The orders and suborders the effect actions record: figures removed, objects kept until an
// order has played, single effects on new units, marker refreshes and hides, erasures of several
// figures, new units' figures and the drop records of the take-bomb effect.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "battle/gameid.h"
#include "battle/logic/orders/log_orders.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// A figure removed at once; it addresses no unit, so it starts on the presentation's root.
std::unique_ptr<act::del_unit_actor_t> make_del_unit_actor(gameid::UNIT_ID id);
// Keeps one copy of `held` until the order of the unit has played.
std::unique_ptr<act::discard_t> make_discard_order(const unit::unit_t& unit, const std::shared_ptr<void>& held);
// A single effect on `target`, from and to the same area, `delay` seconds after the order's node.
std::unique_ptr<act::singly_od> make_singly_od(const unit::unit_t& unit, std::int32_t effect_id,
                                               gameid::UNIT_ID target, const h_rect_t<int>& area, double delay);
// A log line at moment 7, without a weak hold.
act::show_log_t<7>* add_show_log7(act::action_t& action, wstring_t&& text);
// The reference is kept until moment 3 (`add_discard_object`) or 6 (`add_discard_object_ex`).
act::discard_object_t<3>* add_discard_object(act::action_t& action, std::shared_ptr<void>&& held);
act::discard_object_t<6>* add_discard_object_ex(act::action_t& action, std::shared_ptr<void>&& held);
// Every marker refreshed after the marker mode word `mode`; bit 0 of the flag source's second
// byte keeps the known cells. No delay (NaN).
act::update_marker_t* add_update_marker(act::action_t& action, std::int32_t mode, std::uint32_t flag_source);
// The unit's marker hidden while `owner` lives (an empty owner gives an empty weak reference).
std::unique_ptr<act::hide_marker_t> make_hide_marker(gameid::UNIT_ID id, const std::shared_ptr<void>& owner);
// Several figures erased at moment 3 with nothing held.
std::unique_ptr<act::erase_actors_t> make_erase_actors_moved(std::vector<gameid::UNIT_ID>&& ids);
act::erase_actors_t* push_erase_actors_moved(act::action_t& action, std::vector<gameid::UNIT_ID>&& ids);
// A new unit's figure: the unit where it stands now, its HP figures, icons and auras, how it
// appears, the caller's flag and one held object. The owner stays empty for the caller to set.
std::unique_ptr<act::add_actor_t> make_add_actor(const std::shared_ptr<unit::unit_t>& unit, gameid::UNIT_ID id,
                                                 double hp, double hp_max, std::vector<std::int32_t>&& conditions,
                                                 std::vector<Interface::aura_request_t>&& auras,
                                                 std::int32_t appearance, std::uint8_t flag,
                                                 const std::shared_ptr<void>& held);
// The same line as `make_shared_log`: both units when a second one is given, else the unit.
std::shared_ptr<act::log_t> make_shared_log_b(const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                                              const wstring_t& text);
// A take-bomb drop record at the end of `records`: kind 0, no text.
act::discard_record_t& emplace_discard_record_b(std::vector<act::discard_record_t>& records, gameid::UNIT_ID id,
                                                horizontal_t<int> cell, const std::shared_ptr<void>& object,
                                                std::shared_ptr<void>&& token);

}  // namespace tovrane::battle::logic
