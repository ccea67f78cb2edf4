// The framed menus' hover tracking: the main window's mouse moves find the menu under the
// pointer, tell its owner, put its cursor on the hovered line and make it the current menu.
#include <vector>

#include "gui/framed/framed_menu.h"
#include "gui/framed/framed_menu_state.h"
#include "gui/menu2/base/screen.h"

using namespace framed_menu;

namespace {

// The line under a client-area y, or -1.
int LineAt(const CMenu& menu, const int y) {
  const int content_y = y - menu.client_rect.top + menu.scroll;
  const int n = static_cast<int>(menu.items.size());
  for (int i = 0, top = 0; i < n; top += menu.ItemHeight(i), ++i)
    if (content_y >= top && content_y < top + menu.ItemHeight(i)) return i;
  return -1;
}

// The current menu first, then the open menus from the newest, without hidden or inactive
// menus and those on a lower draw group than the current one.
std::vector<CMenu*> Candidates() {
  const state_t& state = State();
  CMenu* const current = state.current;
  std::vector<CMenu*> order;
  if (current) order.push_back(current);
  for (auto it = state.open.rbegin(); it != state.open.rend(); ++it)
    if (*it != current) order.push_back(*it);
  std::erase_if(order, [current](const CMenu* m) {
    return (m->flags & (kIdle | kInactive)) || (current && m->draw_group < current->draw_group);
  });
  return order;
}

}  // namespace

void CMenu::TrackHover(const int x, const int y) {
  for (CMenu* const menu : Candidates()) {
    if (!IsOpen(menu) || !menu2::RectContains(menu->frame_rect, x, y)) continue;
    const bool on_part = menu2::RectContains(menu->up_arrow, x, y) || menu2::RectContains(menu->down_arrow, x, y) ||
                         menu2::RectContains(menu->thumb, x, y);
    const std::intptr_t at = (x & 0xFFFF) | ((y & 0xFFFF) << 16);
    menu->CallCallback(on_part ? kPointerOnPart : kPointerInside, at);
    if (!IsOpen(menu)) return;
    const int line = !on_part && menu2::RectContains(menu->client_rect, x, y) ? LineAt(*menu, y) : -1;
    const bool moved = line >= 0 && line != menu->current && menu->Selectable(line) && !(menu->flags & kCursorFixed);
    if (moved) {
      menu->current = line;
      State().blink_clock = 0.0;
    }
    menu->Activate();
    if (!IsOpen(menu)) return;
    if (moved) menu->CallCallback(kFocus, line);
    ResetBalloon();
    return;
  }
}
