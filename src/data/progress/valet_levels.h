// Levels and experience of valets: the valet cap, level changes of a record, the experience
// still needed, and the best experience a valet keeps when its level is lowered ("bexp", by
// unit id) with the best level it stands for.
#pragma once

#include <cstdint>

#include "data/progress/level_rules.h"
#include "data/progress/valet_table.h"

namespace tovrane::data {

// Configuration entry 7, else entry 8, else 99; read on first use and kept for the run.
std::int32_t valet_max_level();

info::level_result_t set_valet_record_level(valet_record_t& record, std::int32_t level, bool reset);
// The experience becomes max(0, experience + delta); the level follows up to the valet cap.
info::level_result_t add_valet_record_exp(valet_record_t& record, std::int32_t delta);
void normalize_valet_exp(valet_record_t& record, bool reset);
// Copies the state in and reports the change: 2 above the old best level, 1 above the old
// level, 0 equal levels (all fields 0), else -1; with the old and the new best level.
info::level_result_t assign_level_state(valet_record_t& record, const level_state_t& state);

// The level the record's experience reaches, up to the player cap (configuration entry 6, 100
// by default).
std::int32_t valet_level_of(const valet_record_t& record);

// The experience still needed for the next level; 0 for an absent valet, at the valet cap or
// when the next level has no row.
std::int32_t valet_remaining_exp(std::int32_t id);

// The best experience of a unit id, 0 when none is kept.
std::int32_t valet_best_exp(std::int32_t id);
// Raises the best experience of a unit id to `exp` (never lowers it; 0 stores nothing).
void raise_unit_best_exp(std::int32_t unit_id, std::int32_t exp);
// Raises the best experience of the record's unit to its experience.
void raise_best_exp(const valet_record_t& record);
void raise_valet_best_exp(std::int32_t id);

// The level the unit's best experience reaches (player cap), or the record's level if higher.
std::int32_t best_level(const valet_record_t& record);
// 0 for an absent valet.
std::int32_t valet_best_level(std::int32_t id);

namespace test {
// Forgets the kept valet cap so that the next use reads the configuration again.
void reset_valet_max_level();
}  // namespace test

}  // namespace tovrane::data
