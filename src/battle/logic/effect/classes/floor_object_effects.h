// Effects on floor objects and on the map: fuel items burned (type 18, floor_map.cpp), floor
// objects removed (19), the map forgotten (27), jamming (67) and detection (16, detection.cpp).
#pragma once

#include <cstdint>
#include <map>

#include "battle/logic/effect/action_base.h"
#include "battle/logic/effect/helpers/trap_kind5.h"
#include "data/random/xorshift.h"

namespace tovrane::battle::logic {

// Burns fuel items (kind 0x21000062, not worn) out of the player's item table and the struck
// enemies' carried items, on a private copy of the floor's burn stream. Always true.
class cremation_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;

  // How many burns one holder suffers (0 to 3) on the action's draws.
  std::int32_t burn_count(Xorshift::xorshift_t<32>& draws) const;
  // The lines and pop-ups of one holder's burned items, ascending by item id; the counts clear.
  void flush_burned(const unit::unit_t& holder);

  std::map<std::int32_t, std::int32_t> burned;  // item id -> pieces burned from the holder
};

// Clears floor objects by kind (0x20 flags 0x08, 0x10, 0x20; kinds 3 and 12 never; a kind-5 trap
// protects its cell) and hides struck units of no party that are not bosses (flag 0x02).
class remove_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;

  trap_kind5_memo kind5_memo;
};

// The party forgets the floor map: detection bits but 0x40 and 0x80, timed bits, the view value,
// the explored map, and the traps whose record asks to be hidden again.
class forget_map_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

// Takes the bits of 0x20 away from the floor's detection mask and from every timed mask. True.
class jamming_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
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
