// The slot menu's drawing besides its slot items: the page tabs, the command and edit columns,
// the caption with its picture, prompt and waste bin, the dragged slot, and the menu's frame and
// cursor appearances.
#include <cmath>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/fonts/d3d_font.h"
#include "frontend/menus/save_load_appearances.h"
#include "frontend/menus/slot_view.h"
#include "gui/menu2/menu/default_draw.h"
#include "gui/menu2/base/device_states.h"
#include "gui/menu2/base/draw_scopes.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window.h"

namespace tovrane::frontend {
namespace {

// Paints the slot menu from state it already holds, such as its layout, pictures, current page and
// running operation; the menu's drawing methods are const and change none of it. Tab and edit
// items lay a coloured box first where one is due and put their text over it. The caption paints
// picture, prompt, bin and dragged slot in that order, so the later ones cover the earlier. The
// frame's lines are worked out once, when the appearance is made, and each draw only sends them to
// the device.
constexpr std::uint32_t kCurrentBox = 0x6400ffa0, kSourceBox = 0x64c0ff00;
constexpr std::uint32_t kBlackOutline = 0xff000000, kPromptColour = 0xffc8ffff;
constexpr float kPromptOutline[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr float kNoOffset[1][2] = {{0, 0}};

int ItemNumber(const menu2::CMenu2Item& item) { return item.data.is_integer() ? static_cast<int>(item.data.integer()) : -1; }

// The edit item of an operation: copy for 1 and 4, move for 2 and 5, delete for 3.
bool RunsOperation(const int edit_number, const int operation) {
  if (operation == kOperationCopyDestination) return edit_number == kOperationCopySource;
  if (operation == kOperationMoveDestination) return edit_number == kOperationMoveSource;
  // The first test matters when no operation runs: without it an item whose number equals
  // kOperationNone would be shown as running.
  return operation != kOperationNone && edit_number == operation;
}

void DrawText(D3DFont& font, const int x, const int y, const std::u16string& text, const float (*offsets)[2],
              const int count, const std::uint32_t colour) {
  // Handed over by pointer and set to zero for each call, so nothing left in them by one text
  // reaches the next.
  std::uint32_t pending = 0, current = 0;
  D3DFont::Draw(*font.Shared(), x, y, offsets, count, text.data(), text.data() + text.size(), 1.0f, 1.0f,
                font.DrawFlags(), colour, &pending, &current, font.user_icon);
}

}  // namespace

// ---- Tabs and columns ----------------------------------------------------------------------------

void save_load_menu_t::draw_tab_item(const menu2::CMenu2& strip, const menu2::CMenu2Item::SDrawParam& p) const {
  const int page = ItemNumber(*p.item);
  // A page holds ten slots, so page 2 is marked for the sources 20 to 29, and a negative source
  // marks no page from 0 up. The source's box wins when that page is also the current one.
  if (operation_source >= 10 * page && operation_source < 10 * page + 10) {
    fill_box(p.left, p.top, p.width, p.height, p.state, kSourceBox, -1);
  } else if (page == current_page) {
    fill_box(p.left, p.top, p.width, p.height, p.state, kCurrentBox, -1);
  }
  // Tested apart from the box, so the current page keeps its black outline even when it shows the
  // source's colour.
  const std::uint32_t outline = page == current_page ? kBlackOutline : p.item->outline_color;
  menu2::menu_draw_item_text(strip, p, menu2::item_state_colour(*p.item, p.state), outline);
}

void save_load_menu_t::draw_command_item(const menu2::CMenu2& column, const menu2::CMenu2Item::SDrawParam& p) const {
  menu2::menu_draw_item_text(column, p, menu2::item_state_colour(*p.item, p.state), p.item->outline_color);
}

void save_load_menu_t::draw_edit_item(const menu2::CMenu2& column, const menu2::CMenu2Item::SDrawParam& p) const {
  if (!RunsOperation(ItemNumber(*p.item), operation)) return draw_command_item(column, p);
  fill_box(p.left, p.top, p.width, p.height, p.state, kCurrentBox, -1);
  menu2::menu_draw_item_text(column, p, menu2::item_state_colour(*p.item, p.state), kBlackOutline);
}

// ---- Caption, prompt, bin and the dragged slot ------------------------------------------------------

void save_load_menu_t::draw_caption(const menu2::CMenu2& caption, const bool mask_only) const {
  if (mask_only) return;
  // These guards last to the end of the method, so the dragged slot drawn at the end comes under
  // them too. The alpha test lets through only pixels with an alpha above 0, which leaves out the
  // fully transparent parts of the pictures.
  const menu2::hold_z_enable_t depth(FALSE);
  const menu2::hold_z_write_t depth_write;
  const menu2::hold_alpha_test_t alpha_test(TRUE);
  const menu2::hold_alpha_func_t alpha_func(D3DCMP_GREATER);
  const menu2::hold_alpha_ref_t alpha_ref(0);
  const int state = caption.DrawState();
  if (caption_picture) {
    draw_picture(caption_picture.get(), layout.caption_x, layout.caption_y,
                 static_cast<float>(caption_picture->image_width) * layout.s,
                 static_cast<float>(caption_picture->image_height) * layout.s, state, 1.0f, 1.0f, false);
  }
  if (!prompt.empty() && prompt_font) {
    const SIZE size = D3DFont::MeasureSegments(*prompt_font->Shared(), nullptr, prompt.data(),
                                               prompt.data() + prompt.size(), prompt_font->DrawFlags(), nullptr,
                                               prompt_font->user_icon);
    // prompt_x is the middle of the text and prompt_y its top: a width of 200 at prompt_x 500
    // starts at 400. The whole-number position is worked out once, so outline and text cannot
    // drift apart.
    const auto x = static_cast<int>(layout.prompt_x - static_cast<float>(size.cx) / 2.0f);
    const auto y = static_cast<int>(layout.prompt_y);
    // Eight black copies, each shifted by one unit, form the outline. They must come before the
    // coloured text, which they would otherwise cover.
    DrawText(*prompt_font, x, y, prompt, kPromptOutline, 8, kBlackOutline);
    DrawText(*prompt_font, x, y, prompt, kNoOffset, 1, kPromptColour);
  }
  if (bin_picture) {
    // bin_rect holds edges and not sizes: {10, 20, 42, 60} is drawn at 10, 20 with a width of 32
    // and a height of 40.
    draw_picture(bin_picture.get(), static_cast<float>(bin_rect[0]), static_cast<float>(bin_rect[1]),
                 static_cast<float>(bin_rect[2] - bin_rect[0]), static_cast<float>(bin_rect[3] - bin_rect[1]), state,
                 1.0f, 1.0f, false);
  }
  draw_drag_ghost(caption, mask_only);
}

void save_load_menu_t::draw_drag_ghost(const menu2::CMenu2& widget, const bool mask_only) const {
  if (mask_only || dragged_slot < 0 || !widget.IsGroupTop()) return;
  const auto found = slot_views.find(dragged_slot);
  // The view may be absent from the map or null; the drag then simply shows no picture.
  if (found == slot_views.end() || !found->second) return;
  POINT pointer{};
  if (!GetCursorPos(&pointer)) return;
  // GetCursorPos answers in screen coordinates, while the menu draws in those of the window. The
  // grab offset is added afterwards, so the slot keeps its place under the pointer: pointer x 300
  // with offset -20 draws it at 280.
  ScreenToClient(ShellGlobals().MainWindow, &pointer);
  draw_slot_view(static_cast<float>(pointer.x) + grab_offset[0], static_cast<float>(pointer.y) + grab_offset[1], 0,
                 *found->second, true, 0);
}

// ---- Appearances -------------------------------------------------------------------------------

save_load_menu_t::frame_appearance_t::frame_appearance_t(const float size_[2], const save_load_menu_t& menu)
    : CStandardFrameAppearance(size_) {
  const save_load_layout_t& l = menu.layout;
  const D3DCOLOR colour = menu.destination ? kDestinationLineColour : kSourceLineColour;
  const auto line = [this, colour](const float x0, const float y0, const float x1, const float y1) {
    // Each line is two vertices in a row, as the line list expects. With rhw 1 they count as
    // already transformed, so the layout's values are used directly as screen positions.
    lines.push_back({x0, y0, 0.0f, 1.0f, colour});
    lines.push_back({x1, y1, 0.0f, 1.0f, colour});
  };
  const float divider = layout_round(l.grid_x + l.grid_w / 2);
  line(divider, layout_round(l.grid_y), divider, layout_round(l.grid_y + l.grid_h));
  for (int row = 0; row < menu.rows; ++row) {
    // Worked out from the row's index and rounded last, so rounding errors do not add up: with an
    // item height of 50.4 the offsets before rounding are 0, 50.4 and 100.8. The first line lies
    // on the grid's top edge, and the loop draws none at the bottom.
    const float y = layout_round(l.grid_y + static_cast<float>(row) * l.item_h);
    line(std::trunc(l.grid_x) + 1, y, std::trunc(l.grid_x + l.grid_w), y);
  }
  for (unsigned tab = 0; tab < menu.page_count; ++tab) {
    // One line at the left edge of each tab, so the strip's right end gets none.
    const float x = layout_round(l.strip_x + static_cast<float>(tab) * static_cast<float>(l.tab_w));
    line(x, std::trunc(l.strip_y) + 1, x, std::trunc(l.strip_y + l.tab_h));
  }
}

void save_load_menu_t::frame_appearance_t::Draw(menu2::draw_param_t& param) {
  {
    // The inner block ends these guards right after the standard frame, so wrapped texture
    // addressing is not held while the lines are drawn.
    const menu2::hold_address_u_t address_u(D3DTADDRESS_WRAP);
    const menu2::hold_address_v_t address_v(D3DTADDRESS_WRAP);
    CStandardFrameAppearance::Draw(param);
  }
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device || lines.size() < 2) return;
  // With no texture set, the lines show the plain colour stored in their vertices.
  const menu2::hold_texture_t texture(nullptr);
  const menu2::hold_fvf_t fvf;
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  // vertex_t must match the format set above, four floats and then the colour, since the device
  // reads the array by that layout and its size. Twelve vertices make six lines.
  device->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<UINT>(lines.size() / 2), lines.data(), sizeof(vertex_t));
}

void save_load_menu_t::cursor_appearance_t::Update() {
  // A size of 64 by 32 puts the corners at 0.5 and 63.5 across and at 0.5 and 31.5 down, listed
  // from the top left by way of the top right.
  const float right = layout_round(size[0]) - 0.5f, bottom = layout_round(size[1]) - 0.5f;
  positions[0] = D3DXVECTOR3(0.5f, 0.5f, 0.0f);
  positions[1] = D3DXVECTOR3(right, 0.5f, 0.0f);
  positions[2] = D3DXVECTOR3(right, bottom, 0.0f);
  positions[3] = D3DXVECTOR3(0.5f, bottom, 0.0f);
}

}  // namespace tovrane::frontend
