// Ousting a target's transferable conditions onto the user (type 23), combining a struck enemy
// with an enemy of a given kind (22), making a computer-controlled target forget its way (25) and
// making the player forget identified belongings (29), with their usability judges
// (transfer_combine.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

class oust_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  // Hit when the target holds a condition transferable to the user; memoised.
  bool is_hit(status_snapshot_t& target) override;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
};

class rev_log_t : public action_t {
 public:
  using action_t::action_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
};

// Pair mode (parameter 0x20 = 0): the partner is put two cells from the target, facing away from
// it. Merge mode: both leave the unit map and one unit of the kind of parameter 0x28 takes their
// place with their summed HP and their conditions.
class combine_t : public action_t {
 public:
  using action_t::action_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
};

class forget_item_t : public action_t {
 public:
  using action_t::action_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
};

// False for an inert giver; else whether the giver holds a condition that may move to the
// receiver (byte 0x32 bit 0x40 of its record, and for an ally receiver not bit 0x04).
bool transferable(const unit::unit_t& receiver, const unit::unit_t& giver);

// The first unit of the unit map, in id order, of the partner kind (parameter 0x24) with an
// enemy byte and at least 1 HP, other than `skipped`; `units` holds it when it is a
// computer-controlled unit.
struct combine_partner_t {
  bool found = false;
  std::vector<std::shared_ptr<unit::unit_t>> units;
};
combine_partner_t find_combine_partner(const system_t& system, const info::skillinf_t& row,
                                       const unit::unit_t* skipped = nullptr);

// Ends the hold (condition 0x24000007) of every listed unit that has it, each reported with the
// hold's end text.
void end_hugs_of(act::action_t& act, const std::vector<std::shared_ptr<unit::unit_t>>& units);

// The identified belongings the player may forget: a known master whose byte 0x44 lacks bit 0,
// not worn, id not 0.
std::int32_t count_identified();

// The usability judges of effect types 23, 22 and 29: 0 worth using, 2 pointless.
std::int32_t judge_oust(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t pass);
std::int32_t judge_combine(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                           std::int32_t pass);
std::int32_t judge_forget_item(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                               std::int32_t pass);

}  // namespace tovrane::battle::logic
