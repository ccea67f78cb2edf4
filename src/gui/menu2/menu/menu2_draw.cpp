// The menu control's drawing: hooks, frame, scroll bars and buttons, then (unless only the
// stencil mask is drawn) the cursor, the visible items, the fixed column and the captions, each
// through a narrowed clip.
#include <algorithm>
#include <cmath>

#include "device/d3d/d3d_application.h"
#include "gui/menu2/menu/menu2.h"

namespace menu2 {

// Painting works off pending layout first, then reads the results: first_visible, cell_origin and
// last_pixel drive the cursor test and all the cell loops. The pre_draw hook sees a finished
// layout and can end the whole draw, post_draw included, by returning false. DrawParts paints the
// surroundings and DrawItems hands each visible cell to draw_item through one shared parameter
// block and clip. A strong reference taken at the start keeps a shared menu alive while the hooks
// run.
void CMenu2::Draw(const bool mask_only) {
  const std::shared_ptr<CWidget> hold = weak_from_this().lock();
  if (pre_draw) {
    AutoSize();
    LayoutParts();
    // Declared outside the block so that the texture hold ends with the hook, before layout and
    // drawing go on.
    bool go_on;
    {
      const hold_texture_t texture;
      go_on = pre_draw(*this, mask_only);
    }
    if (!go_on) return;
  }
  // Runs again after the hook, so anything the hook changed in the menu is laid out before it is
  // painted.
  AutoSize();
  LayoutParts();
  DrawParts(mask_only);
  if (!mask_only && GetFont()) DrawItems();
  if (post_draw) {
    const hold_texture_t texture;
    post_draw(*this, mask_only);
  }
}

void CMenu2::DrawParts(const bool mask_only) {
  const hold_alpha_ref_t alpha_ref(0x80);
  if (frame_enabled && frame_appearance) {
    // Written on every draw, because the flag stays in the appearance object and would otherwise
    // carry over from a mask pass to a normal one.
    frame_appearance->backdrop_suppressed = mask_only ? 1 : 0;
    frame_appearance->UpdateIfDirty();
    frame_appearance->Draw(frame_state);
  }
  if (!scroll_bars_enabled && !scroll_buttons_enabled) return;
  // Point sampling keeps texels sharp at scale 1; any other scale needs linear filtering.
  const texture_filter_holder_t filter(frame_scale == 1.0f ? D3DTEXF_POINT : D3DTEXF_LINEAR);
  if (scroll_bars_enabled) {
    const std::uint8_t shown[2] = {vertical_bar_shown, horizontal_bar_shown};
    for (int i = 0; i < 2; ++i) {
      if (!shown[i] || !bars[i].appearance) continue;
      bars[i].appearance->UpdateIfDirty();
      bars[i].appearance->Draw(bars[i].state);
    }
  }
  if (scroll_buttons_enabled) {
    for (const int i : {kButtonLeft, kButtonRight, kButtonUp, kButtonDown}) {
      if (!button_shown[i] || !buttons[i].appearance) continue;
      buttons[i].appearance->UpdateIfDirty();
      buttons[i].appearance->Draw(buttons[i].state);
    }
  }
}

namespace {

// Disjoint inputs are not turned into an empty rectangle: 0..10 and 20..30 give left 20, right 10.
RECT Intersect(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

void CMenu2::DrawItems() {
  const hold_texture_t texture;
  clip_scope_t clip(&items_clip);
  // The near edges are tested by cell index, the far edges by pixel position. With first_visible
  // row 3, a cursor on row 2 is out of view.
  const bool cursor_in_view = cursor.x >= first_visible[0] && cursor.y >= first_visible[1] &&
                              cursor_state.x < last_pixel[0] && cursor_state.y < last_pixel[1];
  if (cursor_item_choosable && cursor_in_view && cursor_appearance) {
    // The bit is consumed here, so a resize stays pending while the cursor is hidden or scrolled
    // out of view. A row cursor is as wide as the visible columns together, any other as one cell.
    if (flags & kGeometryChanged) {
      flags &= ~kGeometryChanged;
      cursor_size[0] = cursor_appearance->row_cursor ? last_pixel[0] - cell_origin[0] : cell_size[0];
      cursor_size[1] = cell_size[1];
      cursor_appearance->SetSize(cursor_size);
    }
    cursor_appearance->UpdateIfDirty();
    if (cursor_appearance->row_cursor) {
      // A copy is shifted to the first column; cursor_state must keep the cell's own x for the
      // view test above.
      draw_param_t row(cursor_state);
      row.x = cell_origin[0];
      cursor_appearance->Draw(row);
    } else {
      cursor_appearance->Draw(cursor_state);
    }
  }
  if (!draw_item) return;
  const hold_z_write_t z_write;
  const hold_alpha_test_t alpha_test(TRUE);
  const hold_alpha_func_t alpha_func(D3DCMP_GREATER);
  const hold_alpha_ref_t alpha_ref(0);
  CMenu2Item::SDrawParam param{font.get(), &font_use, nullptr, DrawState(), {0, 0}, 0, 0, 0, 0, &clip};
  RECT area = items_clip, narrowed{};
  // One cell: the clip narrowed to it, then the drawing callback.
  const auto draw_cell = [&](const CMenu2Item* item, const grid_t at, const float left, const float top,
                             const float width, const float height) {
    // Rounding outward keeps partly covered pixels: left 10.4 with width 20 clips to 10..31. The
    // intersection starts from area, not from the previous cell's clip, so the cells do not narrow
    // one another.
    narrowed = Intersect(area, RECT{static_cast<LONG>(std::floor(left)), static_cast<LONG>(std::floor(top)),
                                    static_cast<LONG>(std::ceil(left + width)), static_cast<LONG>(std::ceil(top + height))});
    clip.SetRect(&narrowed);
    param.item = item;
    param.position = at;
    param.left = left;
    param.top = top;
    param.width = width;
    param.height = height;
    draw_item(*this, param);
  };
  const float w = cell_size[0], h = cell_size[1];
  float left = cell_origin[0];
  for (int column = first_visible[0]; column < GroupCount() && left < last_pixel[0]; ++column, left += w) {
    // Groups may differ in length, so each column ends at its own item count or at the last
    // visible pixel.
    const std::deque<CMenu2Item>& items = groups[static_cast<std::size_t>(column)].items;
    float top = cell_origin[1];
    for (int row = first_visible[1]; row < static_cast<int>(items.size()) && top < last_pixel[1]; ++row, top += h)
      draw_cell(&items[static_cast<std::size_t>(row)], {column, row}, left, top, w, h);
  }
  if (fixed_cell_size[0] != 0.0f && first_visible[1] < static_cast<int>(fixed_group.size())) {
    // The lambda holds area by reference, so this assignment moves the following cells to the
    // fixed column's clip. That column scrolls by row but keeps the menu's own left edge.
    area = fixed_clip;
    float top = cell_origin[1];
    for (int row = first_visible[1]; row < static_cast<int>(fixed_group.size()) && top < last_pixel[1];
         ++row, top += h)
      draw_cell(&fixed_group[static_cast<std::size_t>(row)], {-1, row}, position[0], top, fixed_cell_size[0], h);
  }
  // A caption may be wider than its cell: only the caption row clips it, never the cell.
  if (caption_cell_size[1] != 0.0f && h > 0.0f) {
    clip.SetRect(&caption_clip);
    left = cell_origin[0];
    for (int column = first_visible[0]; column < GroupCount() && left < last_pixel[0]; ++column, left += w) {
      param.item = &groups[static_cast<std::size_t>(column)].caption;
      param.position = {column, -1};
      param.left = left;
      param.top = position[1];
      param.width = w;
      param.height = caption_cell_size[1];
      draw_item(*this, param);
    }
  }
}

}  // namespace menu2
