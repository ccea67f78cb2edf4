// The toolkit's pointer-tracking record: which item a pointer gesture started on, its two click
// times and whether it drags. One record for the process; main thread only.
#pragma once

#include <cstdint>

namespace menu2 {

struct pointer_tracking_t {
  bool active = false;
  std::int32_t focus = -1;   // negative: no item
  std::int32_t second = -1;
  double click_times[2] = {-1.0, -1.0};
  bool drag = false;

  // Back to no item, no clicks and no drag; `active` stays as it is.
  void forget() {
    focus = second = -1;
    click_times[0] = click_times[1] = -1.0;
    drag = false;
  }
};

pointer_tracking_t& menu_pointer_tracking();

}  // namespace menu2
