// Ousting a target (type 23), making a computer-controlled target forget its tracking (25),
// combining items (22) and items becoming unidentified (29). Shells until their effects land.
#pragma once

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

class oust_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
};

class rev_log_t : public action_t {
 public:
  using action_t::action_t;
};

class combine_t : public action_t {
 public:
  using action_t::action_t;
};

class forget_item_t : public action_t {
 public:
  using action_t::action_t;
};

}  // namespace tovrane::battle::logic
