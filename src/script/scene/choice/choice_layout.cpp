// The choice menu's placement: above the message window while it shows text, at the relative
// position `_SetMenuPos` gave.
#include <algorithm>

#include "device/d3d/d3d_application.h"
#include "script/message/message_metrics.h"
#include "script/message/message_window.h"
#include "script/scene/choice/choice_menu.h"
#include "tlib/rounding.h"

namespace tovrane::script {
namespace {

// The shift a relative position gives across a scene extent. A script's position may be huge or
// NaN: the shift stays far off the screen at most (the layout pulls the menu back), NaN none.
std::int32_t Shift(const std::int32_t extent, const float relative) {
  constexpr double kFar = 1 << 20;
  const double shift = static_cast<double>(static_cast<float>(extent) * (relative - 0.5f));
  return saturate_to_int32(std::clamp(shift, -kFar, kFar));
}

}  // namespace

void layout_choice_menu() {
  ChoiceState& s = choice_state();
  CMenu* const menu = s.current;
  if (!menu) return;
  if (!current_message_window().frame_sprite) message_window_create_frame();
  const MessageMetrics m = message_metrics();
  const std::int32_t limit = window_shows_text() ? window_limits().choice_area_bottom : m.scene.bottom;
  const auto line = static_cast<std::int32_t>(static_cast<float>(m.line) * 1.2f);
  const auto n = static_cast<std::int32_t>(menu->items.size());
  const std::int32_t room = (limit - m.scene.top) / line - 4;
  menu->fixed_width = framed_menu::kAutomatic;
  menu->fixed_height = (n + 1) * line > limit - m.scene.top ? room * line : std::min(room, n) * line;
  menu->Layout();
  const auto found = s.positions.find(menu);
  const auto [rx, ry] = found != s.positions.end() ? found->second : std::pair{0.5f, 0.5f};
  // Signed: a menu wider or taller than the screen starts left of or above it, and the layout
  // pulls it back on.
  const std::int32_t width = menu->client_rect.right - menu->client_rect.left;
  menu->x = (LogicalScreenWidth - width) / 2 + Shift(m.scene.right - m.scene.left, rx);
  menu->y = (LogicalScreenHeight - menu->fixed_height) / 2 + Shift(m.scene.bottom - m.scene.top, ry);
  menu->Layout();
}

}  // namespace tovrane::script
