// The list menus' placement and completion helpers.
#include "camp/lists/list_helpers.h"

#include <memory>

#include "tlib/rounding.h"

namespace tovrane::camp {

std::int32_t list_window_x(const std::int32_t width) {
  return static_cast<std::int32_t>(round_even_float((1280.0f - static_cast<float>(width)) * 0.5f - 50.0f));
}

completion_ptr completion_from(const inputter::state_t& state) {
  auto completion = std::make_shared<completion_t>();
  completion->frame_time = state.frame_time;
  completion->available = state.accepts_input;
  return completion;
}

}  // namespace tovrane::camp
