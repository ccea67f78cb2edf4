// The battle system's side of the trap effects' floor-object creation.
#pragma once

#include "battle/logic/effect/callbacks/trap_laying.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::joining {

// Lays a trap through `system_t::add_floor_object`, shown at once, with the token as its
// appearance token. A trap laid hidden starts concealed when its record lets it conceal; one laid
// visible does not.
class system_trap_factory_t : public logic::trap_factory_t {
 public:
  explicit system_trap_factory_t(system_t& system) : system_(system) {}
  std::shared_ptr<unit::lower_t> create_trap(const info::unitinf_t& kind, horizontal_t<int> cell, std::int32_t value,
                                             std::int32_t hidden_state, const std::shared_ptr<int>& token,
                                             std::int32_t mode) override;

 private:
  system_t& system_;
};

}  // namespace tovrane::battle::joining
