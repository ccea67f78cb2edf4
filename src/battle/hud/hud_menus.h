// What the HUD's menus share (the notice and query boxes, the log window): their widget menu
// made centred on the logical screen in the default outline colour, and the set-up of the menus
// that stand without a frame. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/widget/menu/widget_menu.h"

namespace tovrane::Interface {

inline constexpr std::int32_t hud_box_priority = static_cast<std::int32_t>(0x80000003u);
inline constexpr std::int32_t hud_box_text_size = 25;
inline constexpr std::int32_t hud_box_draw_order = 0x7FFFFF83;
inline constexpr char16_t hud_icon_sheet[] = u"battle\\bt_icons16";

// A one-column menu centred on (640, 360) with the input priority, text size, width (NaN: its
// own) and rows (-1: all); its items are outlined in black.
std::shared_ptr<widget::menu::menu_t> make_hud_menu(std::int32_t input_priority, std::int32_t text_size, float width,
                                                    std::int32_t rows);

// A menu without a frame, without the pointer brought to its cursor when it first shows, whose
// primary button decides wherever it is released over the menu; its cursor starts on `cursor`,
// or nowhere for -1 (hidden until a cursor step shows it).
void set_plain_hud_menu(widget::menu::menu_t& menu, std::int32_t cursor);

}  // namespace tovrane::Interface
