// Effects on floor objects and on the map: items on the floor burned (type 18), floor objects
// removed (19), the map forgotten (27), jamming (67) and detection (16, detection.cpp). Shells
// until their effects land: the global step does nothing and answers false.
#pragma once

#include <cstdint>

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

class cremation_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class remove_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class forget_map_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class jamming_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

// Sets detection bits 0x20 of the floor for 0x24 turns (0x7FFFFFFF: for the floor), refreshes
// the markers, may change the floor's view value (0x28; 0x80000000 leaves it), ignites the hidden
// traps with bit 0x08 and logs what it revealed. Always true.
class detector_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

// The usability judge of effect type 16: 2 (pointless) when every bit of the row's 0x20 is
// already detected for the floor (timed detections do not count), else 0.
std::int32_t judge_detector(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                            std::int32_t pass);

}  // namespace tovrane::battle::logic
