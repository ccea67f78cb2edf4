// The causers of the player's latest poisoning and binding, kept in the dungeon state's record
// as two pairs of plain fields (its stored layout is fixed): the causer's unit record id and its
// side word (side byte, then enemy-class byte). Each accessor takes the record for change.
// Main thread only.
#pragma once

#include <cstdint>

#include "data/state/tables/floor_state.h"

namespace tovrane::data {

// A view of one pair of fields; valid until the record is replaced (a load, a reset).
struct floor_causer_t {
  std::int32_t& record_id;
  std::uint32_t& sides;
};

inline floor_causer_t poisoner_of(floor_state_t& state) { return {state.value_c, state.value_d}; }
inline floor_causer_t binder_of(floor_state_t& state) { return {state.value_e, state.value_f}; }
inline floor_causer_t poisoner_for_change() { return poisoner_of(floor_state_for_change(battle_state())); }
// The pairs as they stand, read without taking the record for change.
struct floor_causer_copy_t {
  std::int32_t record_id = 0;
  std::uint32_t sides = 0;
};
inline floor_causer_copy_t poisoner_copy(const floor_state_t& state) { return {state.value_c, state.value_d}; }
inline floor_causer_copy_t binder_copy(const floor_state_t& state) { return {state.value_e, state.value_f}; }
inline floor_causer_t binder_for_change() { return binder_of(floor_state_for_change(battle_state())); }

}  // namespace tovrane::data
