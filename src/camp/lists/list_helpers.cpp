// The list menus' placement and completion helpers.
#include "camp/lists/list_helpers.h"

#include <algorithm>

#include <memory>

#include "device/input/input_state.h"
#include "gui/widget/menu/aux_button.h"
#include "tlib/rounding.h"

namespace tovrane::camp {
namespace {

// Stateless helpers that menus call while they are being built or while they handle input. The two
// size helpers compute from their arguments alone; the others set up a button on a widget, read
// the shared keyboard state or repackage one input state.
constexpr std::int32_t kCloseButtonPictures[3] = {0x3fd, 0x3fe, 0x3ff};
constexpr int kLeftControl = 0xA2, kRightControl = 0xA3;
// Only the high bit of a key's byte is tested, so its other bits do not count as held.
constexpr std::uint8_t kKeyDown = 0x80;

}  // namespace

std::int32_t list_window_x(const std::int32_t width) {
  // An odd width leaves a half: 301 gives 979 * 0.5 - 50 = 439.5, which becomes 440, while 303
  // gives 438.5 and becomes 438.
  return static_cast<std::int32_t>(round_even_float((1280.0f - static_cast<float>(width)) * 0.5f - 50.0f));
}

void add_close_button(widget::menu::menu_t& widget, inputter::container_t& inputs, const std::int64_t payload) {
  const auto& p = kCloseButtonPictures;
  widget::menu::make_aux_button(widget, widget.close_button, p[0], p[1], p[2], nullptr, any::CAny(payload), &inputs,
                                std::make_unique<widget::menu::close_traits_t>());
}

bool control_key_held() {
  const DIApplication* const input = DIApplication::Instance();
  if (!input) return false;
  return (input->keys[kLeftControl] & kKeyDown) != 0 || (input->keys[kRightControl] & kKeyDown) != 0;
}

completion_ptr completion_from(const inputter::state_t& state) {
  auto completion = std::make_shared<completion_t>();
  completion->frame_time = state.frame_time;
  completion->available = state.accepts_input;
  return completion;
}

std::int32_t choice_list_rows(const std::int64_t entries, const std::int32_t most) {
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires. With `most` 8, 0 entries give 1 row and 12 give 8. Clamping in 64 bits first keeps a
  // large count from wrapping in the cast.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(entries, 1, std::max(most, 1)));
}

}  // namespace tovrane::camp
