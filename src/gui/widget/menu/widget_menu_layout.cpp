// The widget menu's prepare, layout and drawing.
#include <algorithm>
#include <cmath>

#include "core/graphic/matrices.h"
#include "device/d3d/d3d_application.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/user_icon.h"
#include "gui/menu2/base/draw_scopes.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "gui/menu2/base/screen.h"
#include "gui/menu2/widgets/widgets.h"
#include "gui/widget/menu/widget_menu.h"
#include "gui/widget/widget_draw.h"
#include "tlib/files/file_names.h"
#include "tlib/rounding.h"
#include "tlib/sys/locks.h"

namespace tovrane::widget::menu {
namespace {

constexpr std::uint32_t kMenuFontFlags = 0x10C00;
constexpr std::uint32_t kAlternativeStyle = 0x2000000;
constexpr std::uint32_t kLowBits = 0x7;
// Besides the bits of kLowBits this holds 0x800, which kMenuFontFlags sets, so headings lose it:
// 0x10C00 becomes 0x10400.
constexpr std::uint32_t kHeaderClearedFlags = 0x807;
constexpr std::int32_t kRightColumnFace = 1;

// The shared empty icon sheet of a width, made and entered when missing (under the font lock).
std::shared_ptr<D3DFont_UserIcon> empty_icon_sheet(const std::int32_t width) {
  scoped_lock_t hold(D3DFont::Lock());
  std::shared_ptr<D3DFont_UserIcon>& sheet = device_fonts::SharedUserIcons()[width];
  if (!sheet) {
    sheet = std::make_shared<D3DFont_UserIcon>();
    sheet->size = width;
  }
  return sheet;
}

void set_size_if_changed(menu2::CMenu2& c, const float w, const float h) {
  if (c.size[0] != w || c.size[1] != h) c.SetSize(w, h);
}

void set_cell_size_if_changed(menu2::CMenu2& c, const float w, const float h) {
  if (c.explicit_cell_size[0] != w || c.explicit_cell_size[1] != h) c.SetCellSize(w, h);
}

}  // namespace

// Overwrites the flags of both columns, so lay_out has to apply its style after this call, not
// before.
void menu_t::set_up_fonts(const std::int32_t p) {
  icon_sheet_.reset();
  if (!icon_sheet_name_.empty()) {
    const WCHAR* const path = CreateFileName(ResourceFileNames, menu2::kPictureFileKind, icon_sheet_name_.c_str());
    // A name that resolves to no file still gives the menu a sheet of its own, made with an empty
    // path, and not the shared empty one.
    icon_sheet_ = std::make_shared<D3DFont_UserIcon>(path ? path : u"", icon_width_);
  }
  const std::shared_ptr<D3DFont_UserIcon> icons = icon_sheet_ ? icon_sheet_ : empty_icon_sheet(icon_width_);
  menu2::CMenu2& c = *control_;
  c.SetFontSize(p);
  c.font_use.flags = kMenuFontFlags;
  c.font_use.icons = icons;
  if (second_column_) {
    menu2::get_shared_font(second_column_->font, {p, kRightColumnFace, 0, 1, 0, 0});
    second_column_->font_use.flags = kMenuFontFlags;
    second_column_->font_use.icons = icons;
  }
}

float menu_t::measure_text(const menu2::font_ptr& font, const menu2::font_use_t& use, const std::u16string& text) const {
  if (!font) return 0.0f;
  const SIZE size = D3DFont::MeasureSegments(*font->Shared(), nullptr, text.data(), text.data() + text.size(),
                                             use.flags, nullptr, use.icons);
  return static_cast<float>(size.cx);
}

void menu_t::lay_out(const D3DXVECTOR3& scale, const draw::state_t& state) {
  menu2::CMenu2& c = *control_;
  // The pixel size follows the vertical scale and is at least 1, so a tiny scale cannot ask for a
  // font of size 0. A font_size of 20 at scale 1.5 gives 30. Fonts are set up again only when this
  // number moves.
  const std::int32_t p = std::max(1, static_cast<std::int32_t>(std::trunc(round_even_float(font_size * scale.y))));
  if (p != pixel_font_size_) {
    pixel_font_size_ = p;
    set_up_fonts(p);
  }
  const auto style = [this](menu2::font_use_t& use) {
    use.flags = alternative_style ? (use.flags | kAlternativeStyle) : (use.flags & ~kAlternativeStyle);
    use.flags &= ~kLowBits;
  };
  style(c.font_use);
  if (second_column_) style(second_column_->font_use);
  // row_height_ stays in unscaled units while h is in pixels: with font_size 20, line_spacing 120
  // and p 30 they are 24 and 36.
  row_height_ = font_size * line_spacing / 100;
  const std::int32_t h = line_spacing * p / 100;
  // A negative rows shows every item; otherwise the menu is exactly that many rows high, whatever
  // the item count.
  const std::int32_t n = rows < 0 ? c.ItemCount() : rows;
  if (rows == 1 && c.scroll_bars_enabled) {
    c.scroll_bars_enabled = 0;
    c.flags |= menu2::kLayoutParts;
  }
  const bool captions = c.HasCaptions();
  const auto hf = static_cast<float>(h);
  if (captions && (c.fixed_column_width != menu2::kAutoSize || c.caption_row_height != hf)) {
    c.fixed_column_width = menu2::kAutoSize;
    c.caption_row_height = hf;
    c.flags |= menu2::kSizeChanged;
  }
  // The caption row adds one more row height: five rows of 36 pixels with captions give 216.
  const float H = static_cast<float>((captions ? h : 0) + n * h);
  // A NaN width means that the width comes from the content, in the branches below.
  if (!std::isnan(width)) {
    const float w = std::trunc(round_even_float(scale.x * width));
    // Halving rounds down so that two cells never exceed the frame: a width of 301 gives cells of
    // 150.
    set_cell_size_if_changed(c, std::trunc(std::floor(second_column_ ? w / 2.0f : w)), hf);
    set_size_if_changed(c, w, H);
  } else if (second_column_) {
    // The widest row pair with its gap, halved into two equal columns, each at least as wide as
    // the widest text it holds: a long right-hand text or a centred caption then stays inside
    // its own cell instead of running over the other column or past the frame.
    float m = 0.0f, widest = 0.0f;
    const float gap = static_cast<float>(p / 2);
    // Either side may be null, in which case it measures 0 and the gap is left out.
    const auto pair = [&](const menu2::CMenu2Item* left, const menu2::CMenu2Item* right) {
      const float l = left ? measure_text(c.font, c.font_use, left->text) : 0.0f;
      const float r = right ? measure_text(second_column_->font, second_column_->font_use, right->text) : 0.0f;
      m = std::max(m, l + r + (left && right ? gap : 0.0f));
      widest = std::max({widest, l, r});
    };
    for (int row = 0; row < c.GetRowCount(); ++row) pair(c.GetItemAt(0, row), c.GetItemAt(1, row));
    if (captions && c.GroupCount() > 1) pair(&c.groups[0].caption, &c.groups[1].caption);
    // With p 20 the gap is 10, so texts of 60 and 150 give m = 220. Half of that is 110, but the
    // widest text needs 150, so the cells become 150 and the list 300 wide.
    const float cell = std::max(std::trunc(std::floor(m * 0.5f)), std::ceil(widest));
    set_cell_size_if_changed(c, cell, hf);
    set_size_if_changed(c, std::max(m, 2.0f * cell), H);
  } else {
    // One column without a set width keeps its cell width; only the height follows the font.
    set_cell_size_if_changed(c, c.explicit_cell_size[0], hf);
    set_size_if_changed(c, menu2::kAutoSize, H);
  }
  c.AutoSize();
  if (layout_hook) layout_hook(c);
  // Read after AutoSize and the hook, so that the alignment below uses the width they settled on.
  const float W = c.size[0];
  laid_out_width_ = W;
  D3DXVECTOR2 at = position_;
  // Outside the shared view the anchor point goes through the node's transform; in the shared view
  // position_ is used as it stands.
  if (!is_shared_view(state) && state.transform) D3DXVec2TransformCoord(&at, &position_, state.transform.get());
  float x = at.x, y = at.y;
  // The point is the centre for 0, the right edge for 1 and otherwise the left edge: at x = 400 a
  // menu 300 wide starts at 250, 100 or 400. Vertically, both 1 and 2 put the bottom edge on the
  // point.
  if (align_.horizontal == 0) x -= W * 0.5f;
  else if (align_.horizontal == 1) x -= W;
  if (align_.vertical == 0) y -= H * 0.5f;
  else if (align_.vertical == 1 || align_.vertical == 2) y -= H;
  // Whole pixels are compared, so movement below a pixel does not flag the parts for a new layout.
  const float px = std::trunc(round_even_float(x)), py = std::trunc(round_even_float(y));
  if (c.position[0] != px || c.position[1] != py) {
    c.position[0] = px;
    c.position[1] = py;
    c.flags |= menu2::kLayoutAllParts;
  }
  laid_out_width_ = static_cast<float>(std::ceil(W / menu2::ScreenScale()));
}

// The steps depend on their order: the layout fixes the sizes, then the requested scroll and row
// are applied, then the cursor is brought into view, and last the pointer warp is requested for
// the final cursor.
void menu_t::prepare(const draw::state_t& state) {
  menu2::CMenu2& c = *control_;
  D3DXVECTOR3 scale(cached_scale_[0], cached_scale_[1], cached_scale_[2]), translation;
  D3DXQUATERNION rotation;
  // When the transform cannot be decomposed the cached scale and translation stay in use, and only
  // a moved layout_revision causes a layout.
  if (draw::decompose(state.transform, &scale, &rotation, &translation)) {
    const float s[3] = {scale.x, scale.y, scale.z}, t[3] = {translation.x, translation.y, translation.z};
    if (!std::equal(s, s + 3, cached_scale_) || !std::equal(t, t + 3, cached_translation_)) {
      std::copy(s, s + 3, cached_scale_);
      std::copy(t, t + 3, cached_translation_);
      cached_layout_ = stale(layout_revision);
    }
  }
  if (cached_layout_ != layout_revision) {
    // Stored before lay_out runs, so if the layout hook moves the revision, the next prepare lays
    // out again.
    cached_layout_ = layout_revision;
    lay_out(D3DXVECTOR3(cached_scale_[0], cached_scale_[1], cached_scale_[2]), state);
  }
  if (!std::isnan(pending_scroll)) {
    c.SetScroll(0.0f, round_even_float(pending_scroll));
    // Mode 1 makes the cursor visible below; a mode 2 that was already asked for is kept.
    if (scroll_mode == 0) scroll_mode = 1;
    pending_scroll = std::numeric_limits<float>::quiet_NaN();
  }
  if (pending_row != kNoRow) {
    const std::int32_t r = pending_row >= 0 ? pending_row : item_count() - pending_row;
    move_cursor(second_column_ ? 1 : 0, r);
    if (scroll_mode == 0) scroll_mode = 1;
    // The reset also releases a scripted input, which the input pass holds back while a row is
    // pending.
    pending_row = kNoRow;
  }
  if (scroll_mode == 1) {
    c.MakeVisible(c.GetCursor());
  } else if (scroll_mode == 2) {
    c.ScrollWithMargin(c.GetCursor(), 0.25f);
  }
  // A scroll request holds for one prepare only.
  scroll_mode = 0;
  if (activate_pending) {
    activate_pending = 0;
    const int last = c.GroupCount() - 1;
    // With several groups the cursor goes to the last one on the same row, and this must precede
    // the warp request, which targets the cursor.
    if (second_column_ && c.GroupCount() > 1 && c.GetCursor().x != last) move_cursor(last, c.GetCursor().y);
    c.warp_request = menu2::kWarpToCursor;
    c.warp_always = 0;
    menu2::CWidgets::instance().warp_phase = 2;
  }
}

void menu_t::draw(const draw::state_t&) {
  menu2::CMenu2& c = *control_;
  c.visible = 1;
  // While the raise token is alive, nothing is drawn here and the control stays marked visible; on
  // the normal path the mark is removed again after drawing.
  if (raise_token_alive()) return;
  {
    const menu2::draw_2d_scope_t scope(false);
    if (c.IsVisible()) {
      c.last_drawn = menu2::CWidgets::instance().frame_stamp;
      c.Draw(false);
    }
  }
  c.visible = 0;
}

// Each part after the first gets the separator in front: "a`b`c" with "-" gives "a", "-b", "-c".
// An empty last part is dropped, so "a`" gives only "a" and an empty text gives nothing, while
// empty parts before a backtick are kept.
std::vector<std::u16string> backtick_segments(const std::u16string& text, const std::u16string& separator) {
  std::vector<std::u16string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t tick = text.find(u'`', start);
    const bool last = tick == std::u16string::npos;
    const std::u16string part = text.substr(start, last ? std::u16string::npos : tick - start);
    if (!last || !part.empty()) out.push_back(start == 0 ? part : separator + part);
    if (last) return out;
    start = tick + 1;
  }
}

void menu_t::draw_item(const menu2::CMenu2&, const menu2::CMenu2Item::SDrawParam& param) const {
  static const menu2::CMenu2Item::CDefaultDraw default_draw;
  if (!param.item) return;
  menu2::CMenu2Item::SDrawParam p = param;
  // A copy, so that the flags cleared for a heading do not reach the font use shared by the other
  // cells.
  menu2::font_use_t use = *param.font_use;
  if (param.position.x < 0 || param.position.y < 0) use.flags &= ~kHeaderClearedFlags;
  p.font_use = &use;
  // Cells of the second column use its own font and offsets and return here, so they are never
  // split at backticks.
  if (second_column_ && param.position.x > 0 && second_column_->font) {
    menu2::font_use_t right = second_column_->font_use;
    if (param.position.y < 0) right.flags &= ~kHeaderClearedFlags;
    p.font = second_column_->font.get();
    p.font_use = &right;
    p.left += second_column_->offset_x;
    p.top += second_column_->offset_y;
    default_draw(*control_, p);
    return;
  }
  // The title of a two-column list is centred over both columns (the second column's caption is
  // empty), so a title wider than half the list is not cut.
  if (second_column_ && param.position.x == 0 && param.position.y < 0) p.width = param.width * 2.0f;
  const menu2::CMenu2Item& item = *param.item;
  if (param.position.x != 0 || !(item.flags & kBacktickSegments)) {
    default_draw(*control_, p);
    return;
  }
  for (const std::u16string& text : backtick_segments(item.text, to_u16(separator))) {
    // The copy keeps the item's flags and other fields and replaces only the text; the stored item
    // is untouched.
    menu2::CMenu2Item segment(item);
    segment.text = text;
    p.item = &segment;
    default_draw(*control_, p);
  }
}

}  // namespace tovrane::widget::menu
