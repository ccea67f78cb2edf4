// Drawing the framed menus: the depth order of all open menus, and one menu's backdrop,
// background, frame pieces, scroll parts and items with the blinking highlight, and the
// pointer's placement on the current item.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/cursor_glide.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "device/fonts/d3d_font.h"
#include "gui/framed/framed_menu.h"
#include "gui/framed/framed_menu_state.h"
#include "gui/menu2/resources/bokeh.h"
#include "gui/menu2/base/device_states.h"
#include "gui/menu2/base/draw_scopes.h"
#include "gui/menu2/base/pixel_round.h"
#include "gui/menu2/base/screen.h"
#include "gui/menu2/resources/standard_metrics.h"
#include "platform/windows/windows.h"

using namespace framed_menu;
using tovrane::D3DFloatRect;

namespace {

// Larger depths lie further back: the buffer is cleared to 1.0 and the test is less-or-equal, so
// menus are drawn from front to back.
constexpr float kDepthStep = 0.01f;
// The item height at which pictures show at their own size. DragThumb divides by the same 30, and
// the two must agree or the thumb slips from the pointer.
constexpr float kStandardItemHeight = 30.0f;

// Text in a tint given per call: the font may be shared by equal descriptions (the balloons use the
// same interface font), so its own colours are left as they are.
void DrawTinted(D3DFont& font, const int x, const int y, const std::u16string& text, const std::uint32_t tint) {
  if (!font.Shared()) return;
  static const float kPlain[1][2] = {{0, 0}};
  std::uint32_t pending = 0, current = tint;
  D3DFont::Draw(*font.Shared(), x, y, kPlain, 1, text.c_str(), text.c_str() + text.size(), font.scale_x, font.scale_y,
                font.DrawFlags(), tint, &pending, &current, font.user_icon);
}
constexpr float kPointerInset = 8.0f;

// A missing picture counts as 0 wide, so code that lays out pieces needs no test of its own.
float Width(const menu2::texture_ptr& picture) { return picture ? static_cast<float>(picture->image_width) : 0.0f; }
float Height(const menu2::texture_ptr& picture) { return picture ? static_cast<float>(picture->image_height) : 0.0f; }

// A part of a picture (picture pixels) stretched over a screen rectangle.
void DrawPiece(const menu2::texture_ptr& picture, const D3DFloatRect& to, const D3DFloatRect& from,
               const std::uint32_t tint) {
  // Also drops pieces squeezed to nothing, such as the edge between two corners on a very narrow
  // frame.
  if (!picture || to.right <= to.left || to.bottom <= to.top) return;
  tovrane::D3D_SetTexture(picture.get(), &to, &from, tint, 0.0f);
}

// Rounds to the nearest pixel. The results are kept as the hit areas PartAt tests.
RECT ToRect(const D3DFloatRect& r) {
  const auto whole = [](const float v) { return static_cast<LONG>(std::lround(v)); };
  return {whole(r.left), whole(r.top), whole(r.right), whole(r.bottom)};
}

// The highlight: a blue wash added over the row, its strength blinking with the clock.
void DrawHighlight(const RECT& row) {
  // The strength runs from 255 at 0 seconds to 0 at about 0.79 and back to 255 at about 1.57.
  const double a = 255.0 * std::abs(std::cos(2.0 * State().blink_clock));
  const D3DCOLOR colour = (static_cast<D3DCOLOR>(a) << 24) | 0x0000A0u;
  const menu2::hold_dest_blend_t add{D3DBLEND_ONE};
  // The wash lies at the same place as the background, so it is drawn without the depth test and
  // leaves no depth behind.
  const menu2::hold_z_enable_t no_depth{FALSE};
  const D3DFloatRect to{static_cast<float>(row.left), static_cast<float>(row.top), static_cast<float>(row.right),
                        static_cast<float>(row.bottom)};
  tovrane::D3D_SetTexture(nullptr, &to, nullptr, colour, 0.0f);
}

// The current menu without a draw group first, then the others by list order, a depth step
// for every change of draw group, then a current menu with a draw group at its group's depth.
void DrawInOrder() {
  state_t& state = State();
  float depth = kDepthStep;
  // The messages sent while drawing can change the current menu. A new one without a draw group is
  // then drawn at the same front depth, unless it has been drawn already.
  if (CMenu* const first = state.current; first && first->draw_group == 0) {
    first->Draw(depth);
    CMenu* const now = state.current;
    if (now && now != first && now->draw_group == 0 && !(now->flags & kDrawn)) now->Draw(depth);
  }
  // A copy, because the owners' answers to messages may open or close menus during the loop. Each
  // pointer is looked up with IsOpen before it is used.
  const std::vector<CMenu*> order(state.open.begin(), state.open.end());
  bool stepped = false;
  std::int32_t group = 0;
  float current_group_depth = -1.0f;
  for (CMenu* const menu : order) {
    if (!IsOpen(menu) || (menu->flags & (kDrawn | kIdle))) continue;
    if (menu == state.current && menu->draw_group != 0) continue;
    // Menus without a group each get a depth of their own, while neighbours in one group share it.
    // Groups 0, 0, 5, 5, 0 get 0.02, 0.03, 0.04, 0.04 and 0.05.
    if (!stepped || menu->draw_group != group || menu->draw_group == 0) depth += kDepthStep;
    stepped = true;
    group = menu->draw_group;
    if (state.current && menu->draw_group != 0 && menu->draw_group == state.current->draw_group)
      current_group_depth = depth;
    menu->Draw(depth);
  }
  CMenu* const last = state.current;
  // Drawn after its group at an equal depth, the current menu covers the others, as the
  // less-or-equal test lets it through. A negative depth means no other member was drawn, and it
  // goes one step behind the rest.
  if (last && last->draw_group != 0 && !(last->flags & (kDrawn | kIdle)))
    last->Draw(current_group_depth > 0.0f ? current_group_depth : depth + kDepthStep);
}

}  // namespace

void CMenu::DrawAll() {
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  if (!device || State().open.empty()) return;
  // Clears depth alone; the picture already on the screen stays.
  device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  const menu2::hold_z_enable_t z_enable{TRUE};
  const menu2::given_render_state_t<D3DRS_ZWRITEENABLE> z_write{TRUE};
  const menu2::hold_z_func_t z_func{D3DCMP_LESSEQUAL};
  const menu2::hold_alpha_test_t alpha_test{TRUE};
  const menu2::hold_alpha_func_t alpha_func{D3DCMP_GREATEREQUAL};
  // Pixels with alpha under 96 are dropped and write no depth, so menus further back can still
  // show through those spots.
  const menu2::hold_alpha_ref_t alpha_ref{96};
  const menu2::texture_filter_holder_t filter(menu2::ScreenScale() == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR);
  DrawInOrder();
  // Depth writing and the alpha test are off before the owners are told that all is drawn, so what
  // they draw then is not cut by the alpha limit.
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  const std::vector<CMenu*> order(State().open.begin(), State().open.end());
  for (CMenu* const menu : order)
    if (IsOpen(menu) && !(menu->flags & kIdle)) menu->CallCallback(kAllDrawn, 0);
}

// Draws one menu and sends kBeforeDraw, kDrawItem for the visible items and kAfterDraw. Any of
// them may end the menu, so members are used again only after an IsOpen look.
void CMenu::Draw(const float depth) {
  if (flags & kIdle) return;
  // Set before the first message, so a menu whose owner refuses the drawing is not tried again
  // this frame.
  flags |= kDrawn;
  if (flags & kInactive) {
    flags &= ~kPlacePointer;
    return;
  }
  // A nonzero answer skips the whole drawing and kAfterDraw too. A pending kPlacePointer then
  // stays set for a later frame.
  if (CallCallback(kBeforeDraw, 0) != 0 || !IsOpen(this)) return;
  // An item height of 45 gives 1.5, the scale of frame pieces and scroll parts.
  const float s = static_cast<float>(item_height) / kStandardItemHeight;
  {
    const menu2::depth_2d_holder_t depth_holder(depth);
    const menu2::hold_address_u_t address_u{D3DTADDRESS_CLAMP};
    const menu2::hold_address_v_t address_v{D3DTADDRESS_CLAMP};
    const menu2::hold_alpha_blend_t blend;
    const menu2::hold_src_blend_t source_blend;
    const menu2::hold_dest_blend_t dest_blend{D3DBLEND_INVSRCALPHA};
    const menu2::texture_filter_holder_t filter(menu2::ScreenScale() == 1.0 && s == 1.0f ? D3DTEXF_POINT : D3DTEXF_LINEAR);
    const menu2::hold_texture_t texture;
    const menu2::hold_fvf_t fvf;
    // The backdrop is made at each drawing while kMakeBackdrop is set. kHasBackdrop remembers it,
    // so it is released once after the flag goes.
    if (flags & kMakeBackdrop) {
      menu2::bokeh_t::create(backdrop, frame_rect, 1.0f);
      flags |= kHasBackdrop;
    } else if (flags & kHasBackdrop) {
      backdrop.reset();
      flags &= ~kHasBackdrop;
    }
    DrawFrame(s);
    // Emptied before the parts are drawn, so a part that is not shown this time keeps no old hit
    // area.
    up_arrow = down_arrow = thumb = RECT{};
    if (items.size() >= 2) DrawScrollParts(s);
    DrawItems();
  }
  if (!IsOpen(this)) return;
  // A request lasts for one full drawing, even if the current item was out of view and no pointer
  // was placed.
  flags &= ~kPlacePointer;
  CallCallback(kAfterDraw, 0);
}

void CMenu::DrawFrame(const float s) const {
  const float fl = static_cast<float>(frame_rect.left), ft = static_cast<float>(frame_rect.top);
  const float fr = static_cast<float>(frame_rect.right), fb = static_cast<float>(frame_rect.bottom);
  if (!(flags & kNoBackground) && pictures[0]) {
    const menu2::hold_address_u_t wrap_u{D3DTADDRESS_WRAP};
    const menu2::hold_address_v_t wrap_v{D3DTADDRESS_WRAP};
    const menu2::standard_metrics_t& m = menu2::GetStandardMetrics();
    const float il = static_cast<float>(m.left), it = static_cast<float>(m.top);
    const float ir = static_cast<float>(m.right), ib = static_cast<float>(m.bottom);
    // Source and target have the same size, so the picture is tiled, not stretched: a frame 300
    // wide with margins of 4 takes columns 4 to 296, and wrapping repeats a smaller picture.
    DrawPiece(pictures[0], {fl + il, ft + it, fr - ir, fb - ib}, {il, it, fr - fl - ir, fb - ft - ib}, tint);
  }
  if (flags & kNoFramePieces) return;
  const menu2::texture_ptr &sides = pictures[1], &ends = pictures[2], &corners = pictures[3];
  // The picture holds the four corners as quarters. At 32 by 32 and scale 1.5 each quarter of 16
  // pixels covers 24 on the screen.
  const float cw = Width(corners) / 2.0f, ch = Height(corners) / 2.0f, dw = cw * s, dh = ch * s;
  DrawPiece(corners, {fl, ft, fl + dw, ft + dh}, {0, 0, cw, ch}, tint);
  DrawPiece(corners, {fr - dw, ft, fr, ft + dh}, {cw, 0, 2 * cw, ch}, tint);
  DrawPiece(corners, {fl, fb - dh, fl + dw, fb}, {0, ch, cw, 2 * ch}, tint);
  DrawPiece(corners, {fr - dw, fb - dh, fr, fb}, {cw, ch, 2 * cw, 2 * ch}, tint);
  const float sw = Width(sides) / 2.0f, sh = Height(sides);
  // The left half serves the left edge and the right half the right one, stretched over the height
  // the corners leave. The end pieces below are split into upper and lower half in the same way.
  DrawPiece(sides, {fl, ft + dh, fl + sw * s, fb - dh}, {0, 0, sw, sh}, tint);
  DrawPiece(sides, {fr - sw * s, ft + dh, fr, fb - dh}, {sw, 0, 2 * sw, sh}, tint);
  const float ew = Width(ends), eh = Height(ends) / 2.0f;
  DrawPiece(ends, {fl + dw, ft, fr - dw, ft + eh * s}, {0, 0, ew, eh}, tint);
  DrawPiece(ends, {fl + dw, fb - eh * s, fr - dw, fb}, {0, eh, ew, 2 * eh}, tint);
}

// Picture 4: the thumb's two caps (left half of the upper half) and body (right half), the
// down arrow (lower left quarter) and the up arrow (lower right quarter).
void CMenu::DrawScrollParts(const float s) {
  const menu2::texture_ptr& bar = pictures[4];
  const menu2::standard_metrics_t& m = menu2::GetStandardMetrics();
  const float hw = Width(bar) / 2.0f, hh = Height(bar) / 2.0f, cap = hh / 2.0f;
  const float cl = static_cast<float>(client_rect.left), cr = static_cast<float>(client_rect.right);
  const float ct = static_cast<float>(client_rect.top), cb = static_cast<float>(client_rect.bottom);
  const float visible = cb - ct;
  const int last = static_cast<int>(items.size()) - 1;
  if (!(flags & kThumbHidden) && content_height > visible && content_height > 0) {
    const float left = cr - hw * s / 2.0f + menu2::RoundAway(m.bar_across * s);
    // Position and length are in proportion to the content: client top 100, scroll 200 and 200
    // visible of 800 put the thumb at 150, 50 long, plus the margin. DragThumb works this
    // backwards, so change both together.
    const float top = ct + scroll * visible / content_height + menu2::RoundAway(m.bar_along * s);
    const float bottom = top + visible * visible / content_height;
    const D3DFloatRect r{left, top, left + hw * s, bottom};
    // On a thumb shorter than its two caps the body comes out empty and is dropped; the caps then
    // overlap.
    DrawPiece(bar, {r.left, r.top + cap * s, r.right, r.bottom - cap * s}, {hw, 0, 2 * hw, hh}, tint);
    DrawPiece(bar, {r.left, r.top, r.right, r.top + cap * s}, {0, 0, hw, cap}, tint);
    DrawPiece(bar, {r.left, r.bottom - cap * s, r.right, r.bottom}, {0, cap, hw, hh}, tint);
    thumb = ToRect(r);
  }
  if (flags & kArrowsHidden) return;
  const float aw = hw * s, ah = hh * s, centre = (cl + cr) / 2.0f;
  // The arrow shows while there is content above and the current item is not the first. The
  // offsets are added after scaling and are therefore screen pixels.
  if (scroll > 0 && current > 0) {
    const float left = centre - aw / 2.0f + std::trunc(m.up_x * s) + arrow_offsets[0];
    // Anchored at its lower edge, so a larger scale grows the arrow upwards; the down arrow is
    // anchored at its top and grows downwards.
    const float bottom = ct + std::trunc(m.up_y * s) + arrow_offsets[1];
    const D3DFloatRect r{left, bottom - ah, left + aw, bottom};
    DrawPiece(bar, r, {hw, hh, 2 * hw, 2 * hh}, tint);
    up_arrow = ToRect(r);
  }
  if (scroll + visible < content_height && current < last) {
    const float left = centre - aw / 2.0f + std::trunc(m.down_x * s) + arrow_offsets[2];
    const float top = cb + std::trunc(m.down_y * s) + arrow_offsets[3];
    const D3DFloatRect r{left, top, left + aw, top + ah};
    DrawPiece(bar, r, {0, hh, hw, 2 * hh}, tint);
    down_arrow = ToRect(r);
  }
}

void CMenu::DrawItems() {
  const RECT client = client_rect;
  const menu2::clip_scope_t clip(&client);
  // With kCursorFixed there is no highlight, and since the pointer is placed in the same branch,
  // no placing either.
  const bool highlight = State().current == this && !(flags & kCursorFixed);
  const int n = static_cast<int>(items.size());
  int top = client.top - scroll;
  for (int i = 0; i < n && top < client.bottom; top += ItemHeight(i), ++i) {
    const int height = ItemHeight(i);
    // Items wholly above the view are passed over; one that is partly visible is drawn and cut by
    // the clip.
    if (top + height <= client.top) continue;
    const Item& item = *items[static_cast<std::size_t>(i)];
    // Ends at the item's own text rectangle, while the highlight spans the full client width. The
    // owner and PlacePointer get this narrower one.
    const RECT rect{client.left, top, client.left + item.text_rect.right, top + height};
    if (i == current && highlight && !(item.flags & kItemNoHighlight)) {
      DrawHighlight({client.left, top, client.right, top + height});
      if (flags & kPlacePointer) PlacePointer(rect);
    }
    // Lives on the stack for this one message, so the owner must not keep its address.
    ItemDraw record{i, rect, &item};
    const int owner_drew = CallCallback(kDrawItem, reinterpret_cast<std::intptr_t>(&record));
    if (!IsOpen(this)) return;
    if (!owner_drew) DrawItemText(record, tint);
  }
}

bool CMenu::DrawItemText(const ItemDraw& record, const std::uint32_t colour) {
  const Item* item = record.item;
  // A record without an item is completed from its index; an index out of range leaves it empty
  // and the result is false.
  if (!item && record.index >= 0 && static_cast<std::size_t>(record.index) < items.size())
    item = items[static_cast<std::size_t>(record.index)].get();
  if (!item || !font || !font->Shared() || item->text.empty()) return false;
  const std::size_t index = static_cast<std::size_t>(record.index);
  const int height = record.rect.bottom - record.rect.top;
  const int text_height = index < text_sizes.size() ? text_sizes[index].cy : 0;
  // Centres the text in the row: height 30 and text 20 put it 5 down. Without a measured size the
  // text starts at the row's middle.
  DrawTinted(*font, record.rect.left, record.rect.top + (height - text_height) / 2, item->text, colour);
  return true;
}

void CMenu::PlacePointer(const RECT& item) {
  tovrane::CursorGlideState& glide = tovrane::CursorGlide();
  const HWND window = tovrane::ShellGlobals().MainWindow;
  const int centre_y = (item.top + item.bottom) / 2;
  // Jumps to one pixel inside the item's right end. kMovedByKeys is used up by the jump, while
  // kPointerJumps stays and keeps later placings as jumps.
  if ((flags & (kPointerJumps | kMovedByKeys)) && held_part == 0) {
    POINT p{item.right - 1, centre_y};
    if (window) ClientToScreen(window, &p);
    SetCursorPos(p.x, p.y);
    tovrane::SetCursorGlideTarget(-1, -1);
    flags &= ~kMovedByKeys;
  } else {
    // Stays at the minimum when the window is not active, and the clamp below then picks the left
    // limit.
    POINT p{INT32_MIN, INT32_MIN};
    if (window && GetActiveWindow() == window) {
      GetCursorPos(&p);
      ScreenToClient(window, &p);
    }
    // Keeps the pointer's column if it is within the item: for 50 to 250 the limits are 58 and
    // 242, so 300 becomes 242. On an item narrower than 16 the limits cross and the right one
    // wins.
    const int low = item.left + static_cast<int>(kPointerInset), high = item.right - static_cast<int>(kPointerInset);
    tovrane::SetCursorGlideTarget(std::min(std::max(static_cast<int>(p.x), low), high), centre_y);
  }
  // Jump and glide both begin with cleared progress, the same values CancelGlide writes.
  glide.current_x = glide.current_y = -1.0;
  glide.deviations = 0;
}
