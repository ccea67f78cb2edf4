// Building a unit's passive map: the passives of a grant gated by the unit's conditions, a
// battle unit's cached map and passive table, and a player character's map from its grants, its belongings and
// the equipment its comrades wear.
#pragma once

#include <cstdint>

#include "data/info/unit_records.h"
#include "data/passive/condition_passive_map.h"
#include "data/progress/skill_lists.h"

namespace tovrane::data {

// The passive records of `grant_id`, in table order, under their kinds with count 1. A record
// with a gating condition goes in only when that condition is in `conditions` (bit 2 of its
// `passive_flags`: only when it is not).
void passives_of_grant(passive_map& map, std::int32_t grant_id, condition_list conditions);

// The slot's map, built on the first request: the master's grant and, with `with_base` unless
// bit 2 of the master's `flags5` is set, the base grant 0x24010003.
const passive_map& cached_unit_passives(unit_passive_cache& slot, const info::unitinf_t& master,
                                        condition_list conditions, bool with_base);

// A battle unit's passive table: the form's own passives as `cached_unit_passives` builds them
// (without gating conditions), then the passives of each skill of its skill list. `extended` (a
// second form) changes nothing.
void passive_table_builder(passive_map& map, const info::unitinf_t& form, std::span<const skill_slot_t> skills,
                           bool extended);

// A character's passives: the shared grant 0x2C000001, the character's own grant, the grant in
// signed value 15 when signed value 16 names the character, its belongings' own and append
// passives, and the kind-61 passives of equipment with `flags2` bit 2 worn by a comrade.
void fill_character_passives(passive_map& map, std::int32_t id);

}  // namespace tovrane::data
