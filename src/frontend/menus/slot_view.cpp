// Slot items: what each one shows of its slot, where its texts lie, and how it is drawn.
#include "frontend/menus/slot_view.h"

#include <algorithm>
#include <cmath>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/fonts/d3d_font.h"
#include "frontend/menus/save_load_menu.h"
#include "frontend/menus/slot_text_cache.h"
#include "gui/menu2/menu/default_draw.h"
#include "gui/menu2/base/device_states.h"
#include "gui/menu2/menu/menu_item_helpers.h"
#include "platform/kernel/format.h"
#include "script/save/save_image.h"
#include "script/save/slot_description.h"
#include "script/save/slot_files.h"
#include "tlib/language/text_table.h"

namespace tovrane::frontend {
namespace {

// Builds the view of each save slot and draws it. make_slot_view reads the slot, decides whether
// it may be chosen, fills and places the field texts, then stores one shared view both in the grid
// item and in slot_views. When the grid draws that item, draw_slot_item takes the view back out of
// it, notes the rectangle and passes it to draw_slot_view. Text sizes and places are worked out
// while the view is made and only read while drawing, so the texts must be set before place_fields
// runs.
constexpr std::uint32_t kEmptyTitleText = 22, kEmptyDateText = 21, kFirstLabelText = 24;
constexpr std::uint32_t kDimmedText = 0xff7f7f7f, kDimmedOutline = 0xff303030;
constexpr std::uint32_t kGhostBox = 0xa0000000, kPendingBox = 0xa0ff0000, kChosenBox = 0x64c0ff00;
// The soft outer outline lies two pixels away in four directions, the solid inner one a pixel away
// in eight. DrawCopies takes the number of copies from the array's size, so offsets can be added
// here alone.
constexpr float kFarOutline[4][2] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}};
constexpr float kNearOutline[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr float kViewNoOffset[1][2] = {{0, 0}};

// The labels of kinds 2 to 5, looked up once per run.
const std::u16string& KindLabel(const std::int16_t kind) {
  // Built on the first call and kept, so texts that change later do not show here. Kind 3, for
  // example, gives labels[1], which is text 25.
  static const std::array<std::u16string, 4> labels = [] {
    std::array<std::u16string, 4> texts;
    for (std::uint32_t i = 0; i < texts.size(); ++i) texts[i] = GetLocalizedTextAt(SaveLoadTexts(), kFirstLabelText + i);
    return texts;
  }();
  // Static because the function returns a reference; kinds outside 2 to 5, such as the ordinary
  // kind 1, get this empty text.
  static const std::u16string none;
  return kind >= kSlotAutoLabel && kind <= kSlotNew ? labels[static_cast<std::size_t>(kind - kSlotAutoLabel)] : none;
}

// A missing font or empty text measures zero, so callers can measure unused fields too. The flags
// and user icon are the same ones DrawCopies passes, which keeps the measured size in step with
// what is drawn.
SIZE Measure(D3DFont* const font, const std::u16string& text) {
  if (!font || text.empty()) return SIZE{0, 0};
  return D3DFont::MeasureSegments(*font->Shared(), nullptr, text.data(), text.data() + text.size(), font->DrawFlags(),
                                  nullptr, font->user_icon);
}

template <std::size_t N>
void DrawCopies(D3DFont& font, const int x, const int y, const std::u16string& text, const float (&offsets)[N][2],
                const std::uint32_t colour) {
  std::uint32_t pending = 0, current = 0;
  D3DFont::Draw(*font.Shared(), x, y, offsets, static_cast<int>(N), text.data(), text.data() + text.size(), 1.0f, 1.0f,
                font.DrawFlags(), colour, &pending, &current, font.user_icon);
}

// Clamps before the cast, because converting a double outside the byte's range is undefined.
// Fractions are dropped: 127.5 gives 127, and 300 gives 255.
std::uint8_t ClampedByte(const double value) { return static_cast<std::uint8_t>(std::clamp(std::trunc(value), 0.0, 255.0)); }

// The states a picture or a box is drawn with, put back when it ends.
class picture_states_t {
 public:
  // The depth function is read from the device before z_func_ is built and replaces it, so the
  // test sees the caller's setting.
  picture_states_t(const D3DTEXTUREFILTERTYPE filter, const DWORD dest_blend)
      : min_(filter), mag_(filter), z_func_(DepthFunction()), dest_blend_(dest_blend) {}

 private:
  // Always passing, unless the depth test is set never to pass.
  static DWORD DepthFunction() {
    // This start value stands when there is no device or the query fails.
    DWORD current = D3DCMP_ALWAYS;
    if (IDirect3DDevice9Ex* const device = GetD3DDevice()) device->GetRenderState(D3DRS_ZFUNC, &current);
    return current == D3DCMP_NEVER ? D3DCMP_NEVER : D3DCMP_ALWAYS;
  }

  menu2::given_sampler_state_t<D3DSAMP_MINFILTER> min_;
  menu2::given_sampler_state_t<D3DSAMP_MAGFILTER> mag_;
  menu2::hold_address_u_t address_u_{D3DTADDRESS_CLAMP};
  menu2::hold_address_v_t address_v_{D3DTADDRESS_CLAMP};
  menu2::hold_alpha_blend_t blend_;
  menu2::hold_src_blend_t src_blend_;
  menu2::hold_z_enable_t z_enable_{TRUE};
  menu2::hold_z_func_t z_func_;
  menu2::hold_z_write_t z_write_;
  menu2::hold_dest_blend_t dest_blend_;
  // Neither the texture nor the vertex format is given a value here: fill_box sets both on the
  // device itself, so it must build this object first for the old ones to be put back.
  menu2::hold_texture_t texture_;
  menu2::hold_fvf_t fvf_;
};

}  // namespace

void draw_picture(D3DTexture* const texture, const float x, const float y, const float w, const float h,
                  const int state, const float alpha, const float brightness, const bool point) {
  if (!texture || !GetD3DDevice()) return;
  const std::uint8_t a = ClampedByte(255.0 * alpha);
  // A dimmed thumbnail (brightness 0.4) gets grey 102 normally and 51 in draw state 2, since 128 x
  // 0.4 = 51.2 is cut down.
  const std::uint8_t grey = ClampedByte((state >= 2 ? 128.0 : 255.0) * brightness);
  const D3DCOLOR colour = D3DCOLOR_ARGB(a, grey, grey, grey);
  const picture_states_t states(point ? D3DTEXF_POINT : D3DTEXF_LINEAR, D3DBLEND_INVSRCALPHA);
  // Both edges are truncated separately instead of truncating the width, so pictures that meet at
  // a fractional edge share the same pixel edge. With x = 10.6 and w = 20.6 the area runs from 10
  // to 31, 21 pixels wide.
  const auto left = static_cast<LONG>(x), top = static_cast<LONG>(y);
  const RECT area{left, top, static_cast<LONG>(x + w), static_cast<LONG>(y + h)};
  D3D_SetTextureRect(texture, &area, nullptr, colour, 0.0f);
}

void fill_box(const float x, const float y, const float w, const float h, const int state, const std::uint32_t colour,
              const int blend) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return;
  const picture_states_t states(D3DTEXF_POINT, blend < 0 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
  const D3DCOLOR drawn = state >= 2 ? menu2::HalfBright(colour) : colour;
  // Direct3D 9 has pixel centres at whole coordinates, so the edges are moved half a pixel to lie
  // between pixels. With x = 10.4 and w = 20 the box runs from 9.5 to 29.5 and covers pixels 10 to
  // 29.
  const float left = std::trunc(x) - 0.5f, top = std::trunc(y) - 0.5f;
  const float right = std::trunc(x + w) - 0.5f, bottom = std::trunc(y + h) - 0.5f;
  const float z = GetDraw2DDepth();
  // The order of the members must match the vertex format set below: a transformed position with
  // rhw, then the diffuse colour.
  struct vertex_t {
    float x, y, z, rhw;
    D3DCOLOR colour;
  };
  // Corners go in strip order, top pair then bottom pair; going round the box instead would not
  // give two triangles that fill it.
  const vertex_t quad[4] = {{left, top, z, 1.0f, drawn},
                            {right, top, z, 1.0f, drawn},
                            {left, bottom, z, 1.0f, drawn},
                            {right, bottom, z, 1.0f, drawn}};
  device->SetTexture(0, nullptr);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(vertex_t));
}

// ---- Making slot items ---------------------------------------------------------------------------

const menu2::texture_ptr& save_load_menu_t::thumbnail_empty() {
  // Loaded on first need and shared by the views that have no thumbnail; as long as it is null,
  // the next call tries again.
  if (!empty_thumbnail) empty_thumbnail = menu2::LoadFramePicture(u"thumbnail_empty");
  return empty_thumbnail;
}

std::u16string save_load_menu_t::cut_description(const std::u16string& line) const {
  // The width between the description's indent and the thumbnail, less two margins, rounded to a
  // whole pixel: 299.6 becomes 300.
  const float room = std::trunc(layout.item_w - layout.description_indent - layout.thumb_w - 2 * layout.m + 0.5f);
  D3DFont* const font = field_fonts[kFieldDescription].get();
  std::u16string text = line;
  // An empty line always fits: the cut ends.
  while (!text.empty() && static_cast<float>(Measure(font, text).cx) > room) {
    // A character outside the basic plane takes two UTF-16 units, which must go together; removing
    // one would leave half a pair at the end.
    const bool pair = text.size() >= 2 && text.back() >= 0xDC00 && text.back() <= 0xDFFF &&
                      text[text.size() - 2] >= 0xD800 && text[text.size() - 2] <= 0xDBFF;
    text.resize(text.size() - (pair ? 2 : 1));
  }
  return text;
}

void save_load_menu_t::place_fields(slot_view_t& view) const {
  const save_load_layout_t& l = layout;
  const float u = l.u, m = l.m;
  const float number_drop = layout_round(15 * u) - layout_round(12 * u);
  SIZE sizes[kFieldCount];
  for (int field = 0; field < kFieldCount; ++field) {
    // Measured for empty fields too, which get size zero. The date and label places below depend
    // on these sizes.
    sizes[field] = Measure(field_fonts[field].get(), view.fields[field].text);
    view.fields[field].width = static_cast<int>(sizes[field].cx);
    view.fields[field].height = static_cast<int>(sizes[field].cy);
  }
  const auto height = [&sizes](const int field) { return static_cast<float>(sizes[field].cy); };
  view.fields[kFieldNumber].x = m;
  view.fields[kFieldNumber].y = 2 * m - number_drop;
  view.fields[kFieldTitle].x = m + l.title_indent;
  view.fields[kFieldTitle].y = 2 * m;
  view.fields[kFieldDescription].x = m + l.description_indent;
  view.fields[kFieldDescription].y = 2.75f * u + (l.item_h - 3 * m) / 2;
  // Aligned by its right edge, which stays put whatever the date's width. With an item 400 wide, a
  // thumbnail of 100, m = 5 and a date 80 wide, x is 210 and the text ends at 290.
  view.fields[kFieldDate].x = l.item_w - l.thumb_w - 2 * m - static_cast<float>(sizes[kFieldDate].cx);
  view.fields[kFieldDate].y = l.item_h - m - height(kFieldDate) + 7 * u;
  view.fields[kFieldLabel].x = m + layout_round(15 * u) / 2;
  view.fields[kFieldLabel].y = l.item_h - m - height(kFieldLabel) + number_drop + 2.5f * (u - 1);
  // Applies to all fields alike, so it must come after every y is set.
  for (slot_text_t& field : view.fields) field.y -= 3.5f * u;
}

void save_load_menu_t::make_slot_view(menu2::CMenu2& grid, const int slot, const std::int16_t view_kind) {
  auto view = std::make_shared<slot_view_t>();
  view->texts = std::make_shared<slot_text_cache_t>();
  view->slot = slot;
  view->kind = view_kind;
  const bool auto_in_range = slot >= script::kAutoSlotFirst && slot < script::kAutoSlotFirst + auto_slots;
  const bool interrupt_in_range = slot == script::kInterruptSlot && interrupt_slots >= 1;
  save_slot_info_t info;
  bool has_data = get_slot_info(slot, info);
  // For foreign saves, auto and interrupt slots beyond the configured counts are treated as empty,
  // even when slot information was found.
  if (foreign && ((script::is_auto_slot(slot) && !auto_in_range) || (slot == script::kInterruptSlot && !interrupt_in_range)))
    has_data = false;
  view->has_data = has_data;
  bool displayable = true;
  if (has_data) {
    script::slot_description_t description;
    script::read_slot_description(slot, description_variant, code_page, description);
    view->thumbnail = description.texture;
    view->point_filter = description.point_filter;
    // Which filled slots may be chosen depends on the operation under way; only without one is
    // is_selectable asked.
    switch (operation) {
      case kOperationNone: view->selectable = is_selectable(slot, info); break;
      case kOperationCopySource: view->selectable = slot < script::kInterruptSlot; break;
      case kOperationDelete: view->selectable = slot < script::kManualSlotEnd || slot == script::kInterruptSlot; break;
      default: view->selectable = slot < script::kManualSlotEnd; break;
    }
    view->fields[kFieldTitle].text = script::save_header_title(info.header);
    view->fields[kFieldDescription].text = cut_description(description.lines[0]);
    view->fields[kFieldDate].text = script::slot_time_text(info.time);
  } else {
    displayable = foreign ? script::is_manual_slot(slot) || auto_in_range || interrupt_in_range
                          : slot >= 0 && slot < script::kSlotCount;
    if (displayable) {
      // The operations not named here leave selectable false, so an empty slot can be a
      // destination but not a source or something to delete.
      if (operation == kOperationNone) view->selectable = is_selectable(slot, info);
      else if (operation == kOperationCopyDestination || operation == kOperationMoveDestination)
        view->selectable = slot < script::kManualSlotEnd;
      view->fields[kFieldTitle].text = GetLocalizedTextAt(SaveLoadTexts(), kEmptyTitleText);
      view->fields[kFieldDate].text = GetLocalizedTextAt(SaveLoadTexts(), kEmptyDateText);
    }
  }
  // A slot that is not displayable still gets an item below, with blank texts, no thumbnail and
  // the refused flags.
  if (displayable) {
    view->icon = view_kind == kSlotQuick ? quick_picture : view_kind == kSlotNew ? new_picture : nullptr;
    view->fields[kFieldNumber].text = platform::Format(u"%03d", slot + 1);
    // The label stands in when a quick or new slot has no picture.
    if (!view->icon) view->fields[kFieldLabel].text = KindLabel(view_kind);
    place_fields(*view);
    if (!view->thumbnail) {
      view->thumbnail = thumbnail_empty();
      // The filter choice belonged to the slot's own picture, not to this substitute.
      view->point_filter = false;
    }
  }
  const std::u16string title = view->fields[kFieldTitle].text;
  grid.GetCurrentItems().push_back(menu2::menu_item_construct(view->selectable ? 0u : kRefusedSlotFlags, title,
                                                              view->selectable ? kPlainColour : kGreyColour,
                                                              any::CAny(view)));
  // Moved only after the item took its copy of the pointer. Both refer to one object, so the
  // rectangle noted while drawing is also seen through slot_views.
  slot_views[slot] = std::move(view);
}

// ---- Drawing slot items --------------------------------------------------------------------------

void save_load_menu_t::draw_slot_item(const menu2::CMenu2&, const menu2::CMenu2Item::SDrawParam& param) {
  // The type asked for must be exactly the shared pointer stored by make_slot_view; otherwise
  // nothing is drawn.
  const auto* const held = param.item ? param.item->data.get<std::shared_ptr<slot_view_t>>() : nullptr;
  if (!held || !*held) return;
  slot_view_t& view = **held;
  view.rect[0] = param.left;
  view.rect[1] = param.top;
  view.rect[2] = param.width;
  view.rect[3] = param.height;
  draw_slot_view(param.left, param.top, param.state, view, false, menu2::item_state_colour(*param.item, param.state));
}

void save_load_menu_t::draw_slot_view(const float x, const float y, const int state, const slot_view_t& view,
                                      const bool ghost, const std::uint32_t override) const {
  const save_load_layout_t& l = layout;
  // The layers go from back to front: box, thumbnail, texts, icon. The ghost's dark box takes the
  // place of any highlight.
  if (ghost) {
    fill_box(x, y, l.item_w, l.item_h, state, kGhostBox, 0);
  } else if (view.slot == operation_source || view.slot == pending_slot || view.slot == pending_load) {
    fill_box(x, y, l.item_w, l.item_h, state, view.slot == pending_slot ? kPendingBox : kChosenBox, -1);
  }
  if (view.thumbnail) {
    const float alpha = ghost ? 0.5f : 1.0f;
    // An empty slot that cannot be chosen keeps its thumbnail bright, but a drag under way dims
    // them all.
    const float brightness = (!view.selectable && view.has_data) || ghost || dragged_slot >= 0 ? 0.4f : 1.0f;
    const bool mipmaps = ShellGlobals().MipMapSetting != 0 && !view.point_filter;
    // Held separately because picture_states_t leaves the mipmap filter alone; it must outlive the
    // draw_picture call below.
    const menu2::given_sampler_state_t<D3DSAMP_MIPFILTER> mip(mipmaps ? D3DTEXF_POINT : D3DTEXF_NONE);
    draw_picture(view.thumbnail.get(), x + l.thumb_x, y + l.thumb_y, l.thumb_w, l.thumb_h, state, alpha, brightness,
                 view.point_filter);
  }
  // The texts: each field's colours, its place in whole pixels.
  slot_text_look_t look;
  const auto left = static_cast<int>(x), top = static_cast<int>(y);
  for (int field = 0; field < kFieldCount; ++field) {
    const slot_text_t& text = view.fields[field];
    // Skipped fields keep an empty text in the look, which is why draw_texts can use the font of a
    // non-empty one without checking it.
    if (text.text.empty() || !field_fonts[field]) continue;
    std::uint32_t colour = kFieldColours[field], outline = kFieldOutlines[field];
    // Zero means no override. kPlainColour keeps the field's own text colour even in draw state 2,
    // where only the outline is dimmed.
    if (override != 0) {
      if (override != kPlainColour) colour = override;
      if (state >= 2) outline = kDimmedOutline;
    } else if (state >= 2) {
      colour = kDimmedText;
      outline = kDimmedOutline;
    }
    look.text[field] = text.text;
    look.colour[field] = colour;
    look.outline[field] = outline;
    // The sum is truncated before the corner is taken off, so each text lands on the pixel it
    // would have on screen. With text.x = 5.5, an item at 10.6 gives 6 and one at 10.2 gives 5; a
    // move of less than a pixel can thus change the look.
    look.x[field] = static_cast<int>(x + text.x) - left;
    look.y[field] = static_cast<int>(y + text.y) - top;
    look.width[field] = text.width;
    look.height[field] = text.height;
  }
  // Takes the offset as arguments so the same code can draw to the screen at (left, top) or into
  // the cache's picture at the place it asks for.
  const auto draw_texts = [&](const int dx, const int dy) {
    for (int field = 0; field < kFieldCount; ++field) {
      if (look.text[field].empty()) continue;
      D3DFont& font = *field_fonts[field];
      const int px = look.x[field] + dx, py = look.y[field] + dy;
      if (const std::uint32_t outline = look.outline[field]; outline != 0) {
        // The outer copies get a third of the outline's alpha with the same RGB: 0xff000000
        // becomes 0x55000000. They go first, so the inner outline and then the text cover them.
        DrawCopies(font, px, py, look.text[field], kFarOutline, (((outline >> 24) / 3) << 24) | (outline & 0x00ffffff));
        DrawCopies(font, px, py, look.text[field], kNearOutline, outline);
      }
      DrawCopies(font, px, py, look.text[field], kViewNoOffset, look.colour[field]);
    }
  };
  // A slot in its place draws its texts from their picture; the dragged one (moving with the
  // pointer) straight.
  if (ghost || !view.texts || !view.texts->Draw(left, top, look, draw_texts)) draw_texts(left, top);
  if (view.icon) {
    // Scaled from the picture's own size and hung from its bottom edge, so icons of different
    // heights stand on the same line.
    const float w = static_cast<float>(view.icon->image_width) * l.s, h = static_cast<float>(view.icon->image_height) * l.s;
    draw_picture(view.icon.get(), x + l.icon_x, y + l.icon_bottom - h, w, h, state, 1.0f, 1.0f, false);
  }
}

}  // namespace tovrane::frontend
