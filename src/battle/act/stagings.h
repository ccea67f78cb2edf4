// The stagings some actions carry beside their motion: the user's leap to a cell (the approach),
// figures flying out of one point onto cells of their own (the fall: dropped items and pieces),
// and the pictures of the items an action used popping up. Each pushes onto track B of the
// action's tracks; the action builder runs them after the motion and the voices, in that order.
#pragma once

#include <cstdint>

#include "battle/act/action.h"
#include "battle/act/timing.h"

namespace tovrane::battle::act {

// The scale a flying figure grows toward at the top of its arc: 1.125 along a row, 1.5 along a
// column, between them by the flight's angle (in 4-byte reals).
float flight_scale(float dx, float dy);

// The leap: lifted and held from moment 2, flown to the target cell over the approach's time
// (along an arc when it has a height), then put down on the end cell or erased.
void stage_approach(const approach_record_t& record, Interface::interface_t& iface, play_context_t& ctx,
                    const timing_t& timing, std::int32_t log_key_low, std::int32_t log_key_high);
// Every entry flies from the centre onto its cell along an arc drawn from the global generator
// (an entry without a cell only hops where it stands), then lands with its sound.
void stage_fall(const fall_record_t& record, Interface::interface_t& iface, play_context_t& ctx,
                const timing_t& timing, std::int32_t log_key_low, std::int32_t log_key_high);
// The items' pictures pop above the first cell of `area`, one every half second from 0.2 s
// (0.35 s when `later`) after track B's base.
void stage_item_pops(const item_pop_record_t& record, Interface::interface_t& iface, play_context_t& ctx,
                     const h_rect_t<int>& area, bool later);

}  // namespace tovrane::battle::act
