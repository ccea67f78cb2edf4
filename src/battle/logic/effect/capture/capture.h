// Capture: what taking a target over yields (`capture_target_info`), and the per-target steps of
// the capture effect and of the automatic capture the resolver adds to a party unit's actions
// (`capture_t` and `auto_capture_t`, classes/capture_effects.h). A capture enters the valet into
// the party's valet table, lists a new valet in `data::global_object().captured_valets` for the
// battle's pop-up and writes the outcome into the target's subject; the resolver then takes the
// unit off the floor.
#pragma once

#include <cstdint>

#include "battle/logic/effect/hit_tests/hit_tests.h"

namespace tovrane::battle::logic {

class status_snapshot_t;

// Outcomes written into `act::subject_t::capture`.
inline constexpr std::int32_t capture_new_valet = 1;
inline constexpr std::int32_t capture_owned_valet = 2;
inline constexpr std::int32_t capture_ally_taken_back = 3;
inline constexpr std::int32_t capture_automatic = 4;

// Nothing for an inert unit (record byte 70 bit 1); a unit of the party's side itself (without a
// capture record); any other unit what the capture record of its initial unit record names.
capture_entry_t capture_target_info(const status_snapshot_t& target);

// The grid cell of the centre of the player's area (the target's without a player), each
// coordinate rounded half to even; -1 off the grid.
std::int32_t captured_valet_cell(const status_snapshot_t& target);

}  // namespace tovrane::battle::logic
