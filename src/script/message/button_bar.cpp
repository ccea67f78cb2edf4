// The button bar: the buttons' rectangles, the side the bar lies along, sliding it out of view,
// hovering, and moving the pointer off the buttons.
#include "script/message/window_buttons.h"

#include <algorithm>

#include "app/cursor_glide.h"
#include "app/settings/settings_values.h"
#include "core/sprite/sprite.h"
#include "device/d3d/shell_globals.h"
#include "gui/framed/framed_menu.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window.h"
#include "script/message/mode_switches.h"
#include "script/message/message_metrics.h"
#include "script/system_menus/system_menu_calls.h"

namespace tovrane::script {

namespace {

// Seconds for a full slide either way: a frame of 0.05 s changes the bar's shown share by 0.25.
constexpr double kSlideSeconds = 0.2;

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
bool Contains(const RECT& r, const POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The union of the buttons' rectangles; false when none is known.
bool UnionRect(const bool keep, RECT* out) {
  bool any = false;
  RECT u{};
  for (int i = 0; i < kButtonCount; ++i) {
    RECT r;
    if (!button_rect(i, keep, &r)) continue;
    // The first known rectangle is taken whole; merging it with the zeroed one would stretch the
    // union to the point (0, 0).
    if (!any) {
      u = r;
      any = true;
      continue;
    }
    u = {std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right), std::max(u.bottom, r.bottom)};
  }
  if (any) *out = u;
  return any;
}

// The cursor in client pixels of the main window.
POINT ClientCursor() {
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(ShellGlobals().MainWindow, &p);
  return p;
}

// The reveal zone: the whole length of the back buffer along the bar, the bar's width across
// it, reaching beyond the back buffer's edge when the bar lies near it.
RECT RevealZone(const int side, const RECT& u, const MessageMetrics& m) {
  const auto d = static_cast<LONG>(16 * m.scale);
  const auto near = static_cast<LONG>(32 * m.scale);
  if (side == 1 || side == 2) {
    RECT z{-d, u.top - d, m.width + d, u.bottom + d};
    // Without this the strip between the bar and the edge would not reveal it: at scale 1 a union
    // top of 20 gives a zone top of 4, which becomes -16 here.
    if (side == 1 && u.top <= near) z.top = -d;
    if (side == 2 && m.height - u.bottom <= near) z.bottom = m.height + d;
    return z;
  }
  RECT z{u.left - d, -d, u.right + d, m.height + d};
  if (side == -2 && u.left <= near) z.left = -d;
  if (side == -1 && m.width - u.right <= near) z.right = m.width + d;
  return z;
}

}  // namespace

// Gives one button's rectangle, or the union of them for index kButtonCount, measuring it only
// while its cache slot holds kRectNotComputed. The union calls back here with the smaller indices
// only, so the recursion ends after one level. With `keep`, an empty result is cached as well.
// `out` is written only when the result is true.
bool button_rect(const int index, const bool keep, RECT* out) {
  if (index < 0 || index > kButtonCount) return false;
  ButtonBar& bar = button_bar();
  RECT& cached = bar.rects[static_cast<std::size_t>(index)];
  if (cached.left != kRectNotComputed) {
    *out = cached;
    return true;
  }
  RECT r{0, 0, -1, -1};
  if (index == kButtonCount) {
    if (!UnionRect(keep, &r)) return false;
  } else {
    ISprite* const sprite = bar.buttons[static_cast<std::size_t>(index)].sprite.get();
    if (!sprite) return false;
    sprite->get_bounds(&r);
    // A sprite with empty bounds is put on its first frame and measured once more before it counts
    // as empty.
    if (IsEmpty(r)) {
      sprite->show_first_frame();
      sprite->get_bounds(&r);
    }
  }
  if (IsEmpty(r)) {
    if (keep) cached = r;
    return false;
  }
  cached = r;
  *out = r;
  return true;
}

// 1 is top, 2 bottom, -1 right and -2 left; 0 means no rectangle is known yet, and is not kept, so
// the next call tries again. A union 600 wide and 40 high lies along the top or bottom; a square
// one does too.
int bar_side() {
  ButtonBar& bar = button_bar();
  if (bar.side != 0) return bar.side;
  RECT u;
  if (!button_rect(kButtonCount, false, &u)) return 0;
  if (u.bottom - u.top > u.right - u.left) {
    bar.side = (u.left + u.right) / 2 >= message_metrics().width / 2 ? -1 : -2;
  } else {
    bar.side = (u.top + u.bottom) / 2 >= window_limits().bar_threshold_y ? 2 : 1;
  }
  return bar.side;
}

// Places every button sprite at the scene's lower left corner, shifted towards the bar's side by
// the hidden share of the union's size. With side 2, a height of 40 and `shown` at 0.75, y grows
// by 10. The cached rectangles are not changed here.
void bar_position() {
  ButtonBar& bar = button_bar();
  const MessageMetrics m = message_metrics();
  float x = static_cast<float>(m.scene.left), y = static_cast<float>(m.scene.bottom);
  RECT u;
  const int side = bar_side();
  if (side != 0 && button_rect(kButtonCount, false, &u)) {
    const double hidden = 1.0 - bar.shown;
    const auto across = static_cast<float>(hidden * (u.bottom - u.top));
    const auto along = static_cast<float>(hidden * (u.right - u.left));
    if (side == 1) y -= across;
    if (side == 2) y += across;
    if (side == -2) x -= along;
    if (side == -1) x += along;
  }
  for (ButtonRecord& b : bar.buttons)
    if (b.sprite) b.sprite->position = {x, y};
}

void bar_auto_hide(const POINT cursor, const double dt) {
  ButtonBar& bar = button_bar();
  if (!Settings().MsgBtnAutoHide) {
    bar.shown = 1.0;
    bar_position();
    return;
  }
  // While the window shows no text, the slide stays where it is.
  if (!window_shows_text()) return;
  if (!bar.zone_known) {
    const int side = bar_side();
    RECT u;
    // Until the rectangles are known the zone is empty and contains no cursor, so the bar slides
    // out, and the zone is tried again on the next call.
    bar.zone = RECT{};
    if (side != 0 && button_rect(kButtonCount, false, &u)) {
      bar.zone = RevealZone(side, u, message_metrics());
      bar.zone_known = true;
    }
  }
  const double step = dt / kSlideSeconds;
  bar.shown = Contains(bar.zone, cursor) ? std::min(1.0, bar.shown + step) : std::max(0.0, bar.shown - step);
  bar_position();
}

// Returns the hovered button's index, or kButtonCount for none. While less than 0.9 of the bar is
// shown it returns early and leaves the button states as they are.
int buttons_hover(const bool mouse_active, const bool ignore_enabled) {
  ButtonBar& bar = button_bar();
  if (!window_shows_text() || bar.shown < 0.9) return kButtonCount;
  const POINT cursor = ClientCursor();
  int hovered = kButtonCount;
  for (int i = 0; i < kButtonCount; ++i) {
    ButtonRecord& b = bar.buttons[static_cast<std::size_t>(i)];
    RECT r;
    const bool hit = mouse_active && (ignore_enabled || b.enabled) && button_rect(i, false, &r) && Contains(r, cursor);
    if (hit && hovered == kButtonCount) hovered = i;
    // State 2 is left alone by hovering.
    if (b.state != 2) button_set_state(i, hit ? 1 : 0);
  }
  // These come after the loop, which would otherwise overwrite state 3 with 0 or 1.
  if (skip_in_effect()) button_set_state(kButtonSkip, 3);
  if (auto_mode_on()) button_set_state(kButtonAuto, 3);
  return hovered;
}

// Moves a client point lying on a button 24 scaled pixels clear of it, away from the bar's side,
// changing one coordinate only. At scale 1 with side 2, a button top of 680 gives y = 656. False
// leaves the point untouched.
bool button_snap_point(POINT* point) {
  const MessageMetrics m = message_metrics();
  const auto d = static_cast<LONG>(24 * m.scale);
  for (int i = 0; i < kButtonCount; ++i) {
    RECT r;
    if (!button_rect(i, false, &r) || !Contains(r, *point)) continue;
    // The stored side is read without working it out, so 0 is possible and takes the default:
    // above the button when it ends within 32 scaled pixels of the bottom, else below.
    switch (button_bar().side) {
      case 2: point->y = r.top - d; break;
      case 1: point->y = r.bottom + d; break;
      case -2: point->x = r.right + d; break;
      case -1: point->x = r.left - d; break;
      default:
        point->y = m.height - r.bottom <= static_cast<LONG>(32 * m.scale) ? r.top - d : r.bottom + d;
        break;
    }
    return true;
  }
  return false;
}

void cursor_to_buttons() {
  if (system_menu_open() || !CMenu::OpenMenus().empty()) return;
  POINT p = ClientCursor();
  if (!button_snap_point(&p)) return;
  if (Settings().CursorAutoMove) {
    SetCursorGlideTarget(p.x, p.y);
    return;
  }
  // The point is in client pixels, while SetCursorPos takes screen coordinates.
  ClientToScreen(ShellGlobals().MainWindow, &p);
  SetCursorPos(p.x, p.y);
}

}  // namespace tovrane::script
