// Capturing a target unit (type 11) and the capture the resolver adds on its own to a party
// unit's actions (bodies in ../capture/capture.cpp).
#pragma once

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

class capture_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  // Hit when the capture succeeds (hit_slots.cpp).
  bool is_hit(status_snapshot_t& target) override;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
};

class auto_capture_t : public action_t {
 public:
  using action_t::action_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;

  bool capture = false;  // an attack was seen and the user is the player's unit
};

}  // namespace tovrane::battle::logic
