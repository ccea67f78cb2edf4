// The dungeon state's random streams by use. The record keeps its streams as plain seed fields
// (its stored layout is fixed); each accessor here takes the record for change (its stored copy
// goes stale) and answers one field seen as a 32-bit xorshift generator, so a stream advances only
// when it is drawn. Generators A and B are the two that every load stirs. The on-hit generators
// are the record's two optional generators (unset until first seeded, emptied at every floor's
// start).
//
// `seed_a` is the floor's chance generator (`floor_chance_generator`, floor_state.h), apart from
// the named streams.
//
// A reference stays valid until the record is replaced (a load, a reset); take it again after.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "data/random/xorshift.h"
#include "data/state/tables/floor_state.h"

namespace tovrane::data {

using floor_stream_t = Xorshift::xorshift_t<32>;

// Every named stream, in the order of the fields they take.
enum class floor_stream : std::uint8_t {
  generator_a,       // gen_a: the general chance rolls (deviation, veering, counters)
  generator_b,       // gen_b: the second deviation, veering sign, confusion facing
  capture,           // seed_c
  generator_c,       // seed_d: the evaded-target roll
  breakage,          // seed_e: generator D (`roll_config_chance`)
  drop,              // seed_f
  critical,          // seed_g
  fatal,             // seed_h
  evasion,           // seed_i
  drain,             // seed_j
  call,              // seed_k
  release_first,     // seed_l: units of class 0
  release_second,    // seed_m: the others
  condition_first,   // seed_n: targets whose enemy byte is 0
  condition_second,  // seed_o: enemies
  duration,          // seed_p
  facing,            // seed_q
  reflection,        // seed_r
  warp,              // seed_s
  burn,              // seed_t
  item_order,        // seed_u
  combine,           // seed_v
  summon,            // seed_w
  theft,             // seed_x
  placement,         // seed_y
  sweets,            // seed_z
  identify_trial,    // seed_ab: the data bridge's identify-all trial
  youkon,            // seed_b: the youkon a fall leaves
};
inline constexpr std::size_t floor_stream_count = static_cast<std::size_t>(floor_stream::youkon) + 1;

// The stored field a stream lives in.
std::uint32_t floor_state_t::*floor_stream_field(floor_stream stream);
// The stream inside `state`, without marking anything.
floor_stream_t& floor_stream_of(floor_state_t& state, floor_stream stream);
// The stream of the current dungeon state, taken for change.
floor_stream_t& floor_stream_for_change(floor_stream stream);

inline floor_stream_t& generator_a() { return floor_stream_for_change(floor_stream::generator_a); }
inline floor_stream_t& generator_b() { return floor_stream_for_change(floor_stream::generator_b); }
inline floor_stream_t& generator_c() { return floor_stream_for_change(floor_stream::generator_c); }
inline floor_stream_t& capture_stream() { return floor_stream_for_change(floor_stream::capture); }
inline floor_stream_t& breakage_stream() { return floor_stream_for_change(floor_stream::breakage); }
inline floor_stream_t& drop_stream() { return floor_stream_for_change(floor_stream::drop); }
inline floor_stream_t& critical_stream() { return floor_stream_for_change(floor_stream::critical); }
inline floor_stream_t& fatal_stream() { return floor_stream_for_change(floor_stream::fatal); }
inline floor_stream_t& evasion_stream() { return floor_stream_for_change(floor_stream::evasion); }
inline floor_stream_t& drain_stream() { return floor_stream_for_change(floor_stream::drain); }
inline floor_stream_t& call_stream() { return floor_stream_for_change(floor_stream::call); }
// The first for units of class 0, the second for the others.
inline floor_stream_t& release_stream(bool second) {
  return floor_stream_for_change(second ? floor_stream::release_second : floor_stream::release_first);
}
// The first for targets whose enemy byte is 0, the second for enemies.
inline floor_stream_t& condition_stream(bool second) {
  return floor_stream_for_change(second ? floor_stream::condition_second : floor_stream::condition_first);
}
inline floor_stream_t& duration_stream() { return floor_stream_for_change(floor_stream::duration); }
inline floor_stream_t& facing_stream() { return floor_stream_for_change(floor_stream::facing); }
inline floor_stream_t& reflection_stream() { return floor_stream_for_change(floor_stream::reflection); }
inline floor_stream_t& warp_stream() { return floor_stream_for_change(floor_stream::warp); }
inline floor_stream_t& burn_stream() { return floor_stream_for_change(floor_stream::burn); }
inline floor_stream_t& item_order_stream() { return floor_stream_for_change(floor_stream::item_order); }
inline floor_stream_t& combine_stream() { return floor_stream_for_change(floor_stream::combine); }
inline floor_stream_t& summon_stream() { return floor_stream_for_change(floor_stream::summon); }
inline floor_stream_t& theft_stream() { return floor_stream_for_change(floor_stream::theft); }
inline floor_stream_t& placement_stream() { return floor_stream_for_change(floor_stream::placement); }
inline floor_stream_t& sweets_stream() { return floor_stream_for_change(floor_stream::sweets); }
inline floor_stream_t& identify_trial_stream() { return floor_stream_for_change(floor_stream::identify_trial); }
inline floor_stream_t& youkon_stream() { return floor_stream_for_change(floor_stream::youkon); }

// The on-hit generator of hit targets of the party (`party` true) or of the others; unset until
// its first seeding, taken for change.
std::optional<floor_stream_t>& on_hit_generator(bool party);

}  // namespace tovrane::data
