// Capturing a target unit (type 11) and the capture the resolver adds on its own to a party
// unit's actions. Shells until their effects land.
#pragma once

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

class capture_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  // Hit when the capture succeeds (hit_slots.cpp).
  bool is_hit(status_snapshot_t& target) override;
};

class auto_capture_t : public action_t {
 public:
  using action_t::action_t;

  bool capture = false;  // an attack was seen and the user is the player's unit
};

}  // namespace tovrane::battle::logic
