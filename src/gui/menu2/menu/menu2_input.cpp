// The menu control's input: one event at a time from the registry, through pointer hover and
// presses, the repeat limit, the key gates, the input filters and the wheel guard to execution;
// the hit test, the hover balloon and the scroll-bar thumb drag.
#include <algorithm>
#include <cmath>

#include "app/cursor_glide.h"
#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/input/input_state.h"
#include "gui/menu2/menu/menu2.h"
#include "gui/menu2/base/screen.h"
#include "gui/menu2/widgets/widgets.h"
#include "platform/input/keyboard.h"
#include "platform/windows/window.h"
#include "tlib/sys/clock.h"

namespace menu2 {
namespace {

// Events become input ids here and end in ExecuteInput. Pointer moves take their own path, while
// buttons, wheel and keys pass through the filters in Input. HitTest supplies the coded cell or
// part that the pointer steps branch on, and it brings the layout up to date itself. A button
// press leaves a snapshot in pointer_press, which later moves and the release are judged against,
// so it must survive until the release or until the menu loses the pointer.
constexpr float kDragReach = 96.0f;
constexpr double kWheelGuardSeconds = 0.3;
constexpr std::uint32_t kTaken = kStateTaken | kStatePointerTaken;  // 0x3
constexpr std::uint32_t kDragging = 0xb;

bool IsKeyDown(const BYTE state) { return (state & 0x80) != 0; }

bool IsCell(const CMenu2::grid_t& hit) { return hit.x >= 0; }
// The code -6, inside the menu but on no part, is deliberately neither a cell nor a scroll part.
bool IsScrollPart(const CMenu2::grid_t& hit) { return hit.x <= -2 && hit.x >= -5; }

}  // namespace

// Buttons turn into an id first, then come the repeat checks, the key gate, input_map, the wheel
// guard and input_final. An event that gets that far is reported as taken whatever ExecuteInput
// returns. The strong reference keeps a shared menu alive if a callback drops its last owner.
std::uint32_t CMenu2::Input(const input_event_t& event, std::uint32_t state) {
  const std::shared_ptr<CWidget> hold = weak_from_this().lock();
  const bool taken_above = (state & kStatePointerTaken) != 0;  // a menu above took the pointer
  if (event.id == PointerMove) {
    state = PointerMoveInput(event, state);
    // The move is still handled, so hover stays current, but a press cannot outlive losing the
    // pointer to a menu above.
    if (taken_above) pointer_press.reset();
    return state;
  }
  if (taken_above) {
    pointer_press.reset();
    return state | kTaken;
  }
  std::int32_t id = event.id;
  bool repeat = (event.flags & kEventRepeatBit) != 0;
  bool by_pointer = false;
  const bool press = (event.flags & kEventPress) != 0;
  if (id == PointerLeft || id == PointerRight) {
    // A left press that misses this menu, and the release or repeat of a press it did not take,
    // belong to the widgets behind it in its group (a tab strip or a column beside a grid):
    // a click on them acts in the same click, whichever widget has the focus.
    if (id == PointerLeft && !OwnsLeftButton(event)) return state;
    id = PointerButtonInput(event, repeat);
    if (id == None) return state | kTaken;
    by_pointer = true;
  } else if ((id == WheelUp || id == WheelDown) && press) {
    by_pointer = true;
  } else if (!press) {
    return state | kTaken;  // key and wheel releases
  }
  // Held input passes only for ids 1 to repeat_limit, 18 by default. Pointer presses have already
  // become their movement ids here, so a held scroll button is subject to the same limit.
  if (repeat && (id < 1 || id > repeat_limit)) return state | kTaken;
  if (repeat && id == Decide) {
    const CMenu2Item* const item = GetItem(cursor);
    if (item && (item->flags & kItemNoRepeatedDecide)) return state | kTaken;
  }
  if (!by_pointer && KeyGateDrops(id)) {
    // A gated key is not swallowed at once: it skips input_map but still reaches input_final as
    // -1, which may replace it.
    id = -1;
  } else {
    // None from the filter means no change. A menu with at most one group then turns sideways
    // input into vertical input, so Left pages up and ScrollRight scrolls down.
    const auto mapped = input_map ? input_map(*this, static_cast<Input_ID>(id), repeat, by_pointer, false) : None;
    if (mapped != None) {
      id = mapped;
    } else if (GroupCount() <= 1) {
      switch (id) {
        case Left:
        case PageLeft: id = PageUp; break;
        case Right:
        case PageRight: id = PageDown; break;
        case ScrollLeft: id = ScrollUp; break;
        case ScrollRight: id = ScrollDown; break;
        case Leftmost: id = Top; break;
        case Rightmost: id = Bottom; break;
        default: break;
      }
    }
    id = WheelGuard(id, by_pointer);
  }
  // Runs last and sees the id as it will be executed; None keeps that id.
  if (input_final) {
    const auto final_id = input_final(*this, static_cast<Input_ID>(id), repeat, by_pointer, false);
    if (final_id != None) id = final_id;
  }
  ExecuteInput(id, repeat, by_pointer);
  return state | kTaken;
}

// The hit is computed at most once and shared by the balloon, the on_pointer hook and the cursor.
// The hook can end the handling by returning true. An ordinary move is not marked as taken; at
// most the state gains the pointer-over bit.
std::uint32_t CMenu2::PointerMoveInput(const input_event_t& event, std::uint32_t state) {
  const float x = static_cast<float>(event.x), y = static_cast<float>(event.y);
  grid_t hit{-1, 0};
  bool hit_known = false;
  if ((!(state & kStateDeliveredAbove) || (event.flags & kEventUnmoved)) && balloon) {
    hit = HitTest(x, y, false);
    hit_known = true;
    UpdateBalloon(hit);
  }
  if (on_pointer) {
    if (!hit_known) hit = HitTest(x, y, false), hit_known = true;
    const std::int32_t at[2] = {event.x, event.y};
    const int kind = IsCell(hit) ? 1 : IsScrollPart(hit) ? 2 : 0;
    if (on_pointer(*this, at, hit, kind)) return state;
  }
  if (!IsTop()) pointer_press.reset();
  if (pointer_press) {
    const int dx = std::abs(event.x - pointer_press->position[0]), dy = std::abs(event.y - pointer_press->position[1]);
    // Once the system's drag distance is exceeded the mark stays, even if the pointer returns to
    // its start, and the release no longer counts as a click.
    if (dx > GetSystemMetrics(SM_CXDRAG) || dy > GetSystemMetrics(SM_CYDRAG)) pointer_press->dragged = true;
    if (pointer_press->hit.x == -2) return DragThumb(event, state);
  }
  if (!hit_known) hit = HitTest(x, y, false);
  if (IsCell(hit)) {
    const CMenu2Item* const item = GetItem(hit);
    // The cursor follows the pointer, except onto skip items and on events flagged as unmoved, so
    // a resting pointer does not pull back a cursor moved by key.
    if (!(item && (item->flags & kItemSkip)) && !(event.flags & kEventUnmoved)) SetCursorPos(hit, true);
    if (item && !(item->flags & kItemNoChoosableShape)) state |= kStatePointerOver;
  } else if (IsScrollPart(hit)) {
    state |= kStatePointerOver;
  }
  return state;
}

bool CMenu2::OwnsLeftButton(const input_event_t& event) {
  const bool first_press = (event.flags & kEventPress) != 0 && (event.flags & kEventRepeatBit) == 0;
  // Ownership of a release or repeat depends on the recorded press, not on the position, so
  // letting go outside the menu still finishes the press here.
  if (!first_press) return pointer_press && pointer_press->button == PointerLeft;
  if (decide_without_position != 0) return true;
  return HitTest(static_cast<float>(event.x), static_cast<float>(event.y), false).x != -1;
}

// A left press acts at once on scroll buttons and track; cells and the thumb wait for the release.
// The repeat argument is also an output, cleared when a release completes a press.
std::int32_t CMenu2::PointerButtonInput(const input_event_t& event, bool& repeat) {
  const std::int32_t button = event.id;
  const bool anywhere = button == PointerLeft ? decide_without_position != 0 : cancel_without_position != 0;
  const grid_t hit = HitTest(static_cast<float>(event.x), static_cast<float>(event.y), anywhere);
  const bool press = (event.flags & kEventPress) != 0;
  if (press && !repeat) {
    pointer_press = std::make_unique<pointer_press_t>();
    pointer_press_t& p = *pointer_press;
    p.on_item = IsCell(hit);
    p.cell = IsCell(hit) ? hit : grid_t{-1, -1};
    p.position[0] = event.x;
    p.position[1] = event.y;
    p.menu = this;
    p.hit = hit;
    p.button = button;
    // Cursor and scroll are saved as they stood at the press: thumb dragging measures from them
    // and an abandoned drag returns to them.
    p.cursor = cursor;
    p.scroll[0] = requested_scroll[0];
    p.scroll[1] = requested_scroll[1];
  }
  if (press) {
    // Holding the button repeats only on scroll parts; over a cell or empty space the repeat ends
    // here.
    if (repeat && (IsCell(hit) || hit.x == -1 || hit.x == -6)) return None;
    if (button != PointerLeft) return None;
    if (hit.x == -5) {
      // The order must match the button indices HitTest returns: up, left, down, right.
      static constexpr std::int32_t kButtons[4] = {Up, Left, Down, Right};
      return kButtons[std::clamp(hit.y, 0, 3)];
    }
    if (hit.x == -3) return hit.y == 0 ? PageUp : PageLeft;
    if (hit.x == -4) return hit.y == 0 ? PageDown : PageRight;
    return None;
  }
  // A release.
  if (!pointer_press || pointer_press->button != button) return None;
  // Copied before the reset, because the checks below still need the press while the member must
  // already be clear.
  const pointer_press_t p = *pointer_press;
  pointer_press.reset();
  CWidgets::instance().last_pointer[0] = CWidgets::instance().last_pointer[1] = kNoPointer;
  repeat = false;
  if (p.hit.x == -2) {
    // The thumb may have left the view between cells, so the release brings the cursor's cell
    // fully into view.
    MakeVisible(cursor);
    return None;
  }
  bool fire = false;
  if (!anywhere) {
    // A positioned click needs press and release on one cell that still holds the cursor. With a
    // row cursor the row is enough: a press on {2, 5} fires with the cursor at {0, 5}.
    const bool on_cursor = cursor_appearance && cursor_appearance->row_cursor ? cursor.y == p.cell.y : cursor == p.cell;
    fire = p.on_item && !p.dragged && hit == p.cell && on_cursor && GetItem(p.cell);
  } else {
    // With anywhere set, a right release fires at any position unless dragged, while a left one
    // must land on a cell or inside the menu, not on a scroll part.
    fire = !p.dragged && (button == PointerRight || IsCell(hit) || hit.x == -6);
  }
  if (!fire) return None;
  return button == PointerLeft ? Decide : Cancel;
}

// Returns true to drop the id. A gated Decide or Cancel passes only while one of its keys or its
// pad button is physically held; without an input device object nothing is dropped.
bool CMenu2::KeyGateDrops(const std::int32_t id) const {
  const tovrane::DIApplication* const in = tovrane::DIApplication::Instance();
  if (!in) return false;
  const BYTE* const pad = in->pad.joy.rgbButtons;
  if (id == Decide && decide_key_gate)
    return !(IsKeyDown(in->keys[VK_RETURN]) || IsKeyDown(in->keys[tovrane::KeypadEnterVk]) || IsKeyDown(pad[0]));
  if (id == Cancel && cancel_key_gate)
    return !(IsKeyDown(in->keys[VK_ESCAPE]) || IsKeyDown(in->keys[VK_BACK]) || IsKeyDown(in->keys[VK_SPACE]) || IsKeyDown(pad[1]));
  return false;
}

// The sign of last_wheel_time stores the direction of the last tick: positive down, negative up,
// zero none yet. In a vertically wrapping menu, quick ticks at the end row keep their wheel id
// instead of becoming a move, so a fast spin does not run over the edge.
std::int32_t CMenu2::WheelGuard(const std::int32_t id, bool& by_pointer) {
  if (id != WheelUp && id != WheelDown) return id;
  const double now = GetHighResolutionTime();
  const double last = last_wheel_time;
  std::int32_t result;
  if (id == WheelDown) {
    const bool swallowed = wrap_vertical && cursor.y >= GetRowCount() - 1 && last > 0 && now - last <= kWheelGuardSeconds;
    result = swallowed ? WheelDown : Down;
    // Swallowed ticks renew the time too, so only a pause longer than 0.3 s lets the wheel wrap.
    // On the last row, after a tick at 4.9, one at 5.0 and one at 5.2 are held back; one at 5.6
    // becomes Down.
    last_wheel_time = now;
  } else {
    const bool swallowed = wrap_vertical && cursor.y == 0 && last < 0 && now - std::fabs(last) <= kWheelGuardSeconds;
    result = swallowed ? WheelUp : Up;
    last_wheel_time = -now;
  }
  // A tick accepted as a move is executed like a key press, not as pointer input.
  if (result == Up || result == Down) by_pointer = false;
  return result;
}

CMenu2::grid_t CMenu2::HitTest(const float x, const float y, const bool anywhere) {
  // While the automatic cursor glide has a target, the pointer position is not the user's, so
  // everything misses.
  if (tovrane::Settings().CursorAutoMove && tovrane::CursorGlide().target_x >= 0) {
    CWidgets::instance().force_pointer_event = 1;
    return {-1, 0};
  }
  if (pointer_only_on_top && !IsTop()) return {-1, 0};
  MeasureAndLayout();
  if (RectContains(items_rect, x, y) && cell_size[0] > 0 && cell_size[1] > 0) {
    // With origin 100, width 50 and first visible column 2, x = 170 gives 2 + trunc(1.4) = column
    // 3.
    const grid_t cell{first_visible[0] + static_cast<int>((x - cell_origin[0]) / cell_size[0]),
                      first_visible[1] + static_cast<int>((y - cell_origin[1]) / cell_size[1])};
    // The items area can be larger than its content. The row limit is for the whole grid, so a
    // cell in a shorter group may have no item, and callers check GetItem for null.
    if (cell.x >= 0 && cell.y >= 0 && cell.x < GroupCount() && cell.y < GetRowCount()) {
      const float point[2] = {x, y};
      // A cell refused by the filter does not end the test; the point can still match a scroll
      // part or the menu's inside.
      if (!hit_filter || hit_filter(*this, cell, GetCellRect(cell), point)) return cell;
    }
  }
  // Must precede the tests below, which read the shown flags and the states of the parts.
  LayoutParts();
  for (int i = 0; i < 4; ++i)
    if (button_shown[i] && buttons[i].appearance && buttons[i].appearance->HitTest(x, y, buttons[i].state))
      return {-5, i};
  const std::uint8_t bar_shown[2] = {vertical_bar_shown, horizontal_bar_shown};
  for (int b = 0; b < 2; ++b) {
    if (!bar_shown[b] || !bars[b].appearance) continue;
    CScrollBarAppearance& bar = *bars[b].appearance;
    if (bar.HitThumb(x, y, bars[b].state)) return {-2, b};
    if (bar.HitAfter(x, y, bars[b].state)) return {-4, b};
    if (bar.HitBefore(x, y, bars[b].state)) return {-3, b};
  }
  if (anywhere) {
    const rect_f inside = frame_enabled && frame_appearance ? frame_appearance->GetOuterRect(frame_state)
                                                            : rect_f{position[0], position[1], position[0] + size[0],
                                                                     position[1] + size[1]};
    if (RectContains(inside, x, y)) return {-6, 0};
  }
  return {-1, 0};
}

void CMenu2::UpdateBalloon(const grid_t& hit) {
  // Moves within the same cell end here, so the balloon is not closed and reopened on each event.
  if (!balloon || hit == hover.cell) return;
  ResetHover();
  hover.cell = hit;
  if (!IsCell(hit)) return;
  const CMenu2Item* const item = GetItem(hit);
  if (!item) return;
  const rect_f r = GetCellRect(hit);
  hover.balloon_id = balloon(*this, {item, DrawState(), r.left, r.top, r.right - r.left, r.bottom - r.top});
}

// Restores the cursor and scroll of the press but keeps the press itself, so the drag resumes when
// the pointer comes back near the track.
void CMenu2::AbandonDrag() {
  if (!pointer_press) return;
  SetCursorPos(pointer_press->cursor, false);
  SetScroll(pointer_press->scroll[0], pointer_press->scroll[1]);
}

// Each move is computed afresh from the press snapshot, so rounding does not add up over a long
// drag.
std::uint32_t CMenu2::DragThumb(const input_event_t& event, const std::uint32_t state) {
  const int b = std::clamp(pointer_press->hit.y, 0, 1);
  const bool vertical = b == 0;
  part_t<CScrollBarAppearance>& part = bars[b];
  if (!part.appearance) return state;
  const rect_f track = part.appearance->GetBarRect(part.state);
  const auto* standard = dynamic_cast<const CStandardScrollBarAppearance*>(part.appearance.get());
  const float bar_length = standard ? standard->length : 0.0f;
  const float fraction = standard ? standard->thumb_fraction : 0.0f;
  // This is the distance the thumb can travel. Length 200 with thumb fraction 0.25 and factors of
  // 1 gives 150; with content 1000 and view 250, moving 30 pixels scrolls 30 x 750 / 150 = 150. A
  // non-standard appearance leaves it 0, and the distance stays 0.
  const double usable = part.appearance->TrackFactor() * ScreenScale() * bar_length * (1.0 - fraction);
  const float across = vertical ? static_cast<float>(event.x) - (track.left + track.right) / 2.0f
                                : static_cast<float>(event.y) - (track.top + track.bottom) / 2.0f;
  // Measured across the track from its centre line; straying more than 96 pixels sideways gives up
  // the drag for now.
  if (std::fabs(across) > kDragReach) {
    AbandonDrag();
    return state | kStatePointerTaken;
  }
  const int axis = vertical ? 1 : 0;
  const float moved = static_cast<float>(vertical ? event.y - pointer_press->position[1] : event.x - pointer_press->position[0]);
  double distance = usable > 0 ? moved * (content_size[axis] - view_size[axis]) / usable : 0.0;
  const float cell = cell_size[axis];
  // The filter is asked once per whole cell, its last argument true to mark a drag, and steps it
  // changes to another id are not counted. At distance 150 and cell 24 there are 6 steps; if it
  // changes two, 4 x 24 + 6 = 102 remains.
  const auto& filter = input_final ? input_final : input_map;
  const bool walked = filter && cell != 0.0f;
  if (walked) {
    const Input_ID step = distance >= 0 ? (vertical ? Down : Right) : (vertical ? Up : Left);
    const int whole = static_cast<int>(std::fabs(distance) / cell);
    int counted = 0;
    for (int i = 0; i < whole; ++i) {
      const Input_ID answer = filter(*this, step, false, true, true);
      if (answer == None || answer == step) ++counted;
    }
    const double rest = std::fmod(std::fabs(distance), cell);
    distance = (distance >= 0 ? 1.0 : -1.0) * (counted * cell + rest);
  }
  // Rounds to the nearest cell, so 102 / 24 = 4.25 moves the cursor 4 cells. A zero cell size
  // divides by 1 instead.
  const int cells = static_cast<int>(std::round(distance / (cell != 0.0f ? cell : 1.0f)));
  // With a filter in place, less than half a cell of allowed movement puts the menu back as it was
  // at the press.
  if (walked && cells == 0) {
    AbandonDrag();
    return state | kStatePointerTaken;
  }
  grid_t target = pointer_press->cursor;
  (vertical ? target.y : target.x) += cells;
  // Does not ask for visibility, because the exact scroll is set right after and the view should
  // follow the thumb, not the cursor.
  SetCursorPos(target, false);
  const float scroll[2] = {pointer_press->scroll[0] + (vertical ? 0.0f : static_cast<float>(distance)),
                           pointer_press->scroll[1] + (vertical ? static_cast<float>(distance) : 0.0f)};
  SetScroll(scroll[0], scroll[1]);
  if (cursor_appearance) cursor_appearance->OnCursorMoved();
  return state | kDragging;
}

}  // namespace menu2
