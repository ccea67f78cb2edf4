// The walk an action leaves the player to repeat, which the player's turn keeps.
#pragma once

#include <cstdint>
#include <map>

#include "battle/stratum/grid_types.h"

namespace tovrane::battle::logic {

// The walk an action leaves the player to repeat: the steps still to go, its flag, where it
// started and where the other units stood.
struct follow_up_t {
  std::int32_t steps = 0;
  std::uint8_t flag = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::map<std::int32_t, horizontal_t<int>> unit_positions;
};

}  // namespace tovrane::battle::logic
