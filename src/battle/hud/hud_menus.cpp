// The HUD menus' shared making and set-up.
#include "battle/hud/hud_menus.h"

#include <limits>

namespace tovrane::Interface {

// Makes a menu whose NaN position stands for centring, and strips the frame from menus that want
// none. The two steps are separate so that a caller can add its caption and items in between, as
// the log window does.
std::shared_ptr<widget::menu::menu_t> make_hud_menu(const std::int32_t input_priority, const std::int32_t text_size,
                                                    const float width, const std::int32_t rows) {
  constexpr float centred[2] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
  constexpr std::int32_t around_anchor[2] = {0, 0};
  auto menu = std::make_shared<widget::menu::menu_t>(input_priority, text_size, false, centred, width, rows,
                                                     around_anchor);
  menu->outline_color = 0xFF000000;
  return menu;
}

void set_plain_hud_menu(widget::menu::menu_t& menu, const std::int32_t cursor) {
  menu2::CMenu2& control = menu.control();
  control.frame_appearance.reset();
  // The frame has just been removed, so the control is told that its size changed.
  control.flags |= menu2::kSizeChanged;
  menu.activate_pending = 0;
  control.decide_without_position = 1;
  if (cursor < 0) {
    control.show_cursor = 0;
  } else {
    menu.pending_row = cursor;
  }
}

}  // namespace tovrane::Interface
