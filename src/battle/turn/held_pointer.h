// The held-pointer record and the pointer-walk deadline: one of each for the whole process, so
// they keep their values from one running battle to the next. Main thread only.
#pragma once

#include <cstdint>

#include "battle/stratum/grid_types.h"
#include "battle/system/main.h"

namespace tovrane::battle {

// The pointer record last held on the floor and when it may walk: first after the first-repeat
// deadline, then after each repeat deadline.
struct held_pointer_t {
  main_t::pointer_record_t record;
  double first_deadline = 0.0;
  double repeat_deadline = 0.0;
  bool valid = false;  // the record holds for this frame
};

held_pointer_t& held_pointer();
// A walk by the held left button waits for this time; 0 while the button is up.
double& pointer_walk_deadline();

// The direction under the pointer, or -1.
std::int32_t pointer_direction(const main_t::pointer_t& pointer);
// The cell next to the rectangle in the direction.
horizontal_t<int> cell_next_to(const h_rect_t<int>& area, std::int32_t direction);

namespace test {
// Both back to their start values. Tests only.
void ResetHeldPointer();
}  // namespace test

}  // namespace tovrane::battle
