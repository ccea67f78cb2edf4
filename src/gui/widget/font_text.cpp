// The font text.
#include "gui/widget/font_text.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

#include "core/graphic/matrices.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/graphic_texture.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/user_icon.h"
#include "gui/menu2/base/draw_scopes.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "gui/menu2/base/screen.h"
#include "gui/widget/text_effects.h"
#include "gui/widget/widget_draw.h"
#include "gui/widget/widget_records.h"
#include "platform/kernel/format.h"
#include "tlib/files/file_names.h"
#include "tlib/rounding.h"

namespace tovrane::widget {
namespace {

constexpr std::uint32_t kLowBits = 0x7;
constexpr std::uint32_t kEffectFlags = 0x300;
// Counted in characters with the terminator, so a formatted text holds at most 4095.
constexpr std::size_t kFormatBuffer = 4096;

// The static holder is weak: the data lives as long as some font text owns it, goes with the last
// one, and is made afresh for the next.
std::shared_ptr<font_text_t::data_t> shared_data() {
  static std::weak_ptr<font_text_t::data_t> holder;
  std::shared_ptr<font_text_t::data_t> data = holder.lock();
  if (!data) {
    data = std::make_shared<font_text_t::data_t>();
    holder = data;
  }
  return data;
}

// Equal pointers settle it without reading the matrices. Otherwise the comparison is bitwise, so
// 0.0 and -0.0 count as different, which costs only a repeated decomposition.
bool same_transform(const std::shared_ptr<D3DXMATRIX>& a, const std::shared_ptr<D3DXMATRIX>& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return std::memcmp(static_cast<const D3DXMATRIX*>(a.get()), static_cast<const D3DXMATRIX*>(b.get()),
                     sizeof(D3DXMATRIX)) == 0;
}

}  // namespace

std::int32_t font_face_of_kind(const std::int32_t kind) {
  // Entry 0 is never read, because kind 0 already fails the range test. Kind 6, the default of a
  // font text, gives face 8.
  static constexpr std::int32_t kFaces[8] = {2, 1, 3, 5, 6, 7, 8, 9};
  return kind >= 1 && kind <= 7 ? kFaces[kind] : 2;
}

font_text_t::data_t::data_t() : transform(graphic::shared_view_matrix()) {
  font_cache.max_load_factor(1.0f);
  font_cache.rehash(8);
}

font_text_t::font_text_t(const std::uint32_t font_size, const D3DXVECTOR2& position, const D3DCOLOR color,
                         const double alpha)
    : data_(shared_data()),
      cached_layout_(stale(layout_revision)),
      cached_content_(stale(content_revision)),
      font_size_(font_size) {
  position_ = position;
  color_ = color;
  alpha_ = alpha;
}

font_text_t& font_text_t::set_text(wstring_t text) {
  // Only a different text raises content_revision, so setting the same text every frame does not
  // cause a new measurement.
  if (!(text == text_)) {
    text_ = std::move(text);
    ++content_revision;
  }
  return *this;
}

font_text_t& font_text_t::set_text_format(const WCHAR* format, ...) {
  WCHAR buffer[kFormatBuffer];
  va_list args;
  va_start(args, format);
  // _TRUNCATE cuts an overlong result and still terminates it, so the buffer can be read as a
  // string afterwards.
  _vsnwprintf_s(buffer, kFormatBuffer, _TRUNCATE, format, args);
  va_end(args);
  return set_text(to_basic_string_t(std::u16string_view(buffer)));
}

void font_text_t::update_transform(const draw::state_t& state) {
  data_t& d = *data_;
  // The result is kept in the shared data, so texts drawn under the same transform decompose it
  // once between them. refresh_ forces one pass for each new text, whatever the others have left
  // there.
  if (same_transform(state.transform, d.transform) && !refresh_) return;
  d.transform = state.transform;
  // Set before the decomposition, so that a transform that cannot be decomposed leaves the font at
  // its nominal size.
  d.vertical_scale = 1.0f;
  refresh_ = 0;
  D3DXVECTOR3 scale, translation;
  D3DXQUATERNION rotation;
  if (!draw::decompose(state.transform, &scale, &rotation, &translation)) return;
  d.scale[0] = scale.x, d.scale[1] = scale.y, d.scale[2] = scale.z;
  d.translation[0] = translation.x, d.translation[1] = translation.y, d.translation[2] = translation.z;
  D3DXQuaternionNormalize(&d.rotation, &rotation);
  // Without rotation the y scale is the answer as it stands, and the matrix work below is skipped.
  if (d.rotation.x == 0.0f && d.rotation.y == 0.0f && d.rotation.z == 0.0f && d.rotation.w == 1.0f) {
    d.vertical_scale = scale.y;
    return;
  }
  D3DXQUATERNION inverse;
  D3DXQuaternionInverse(&inverse, &d.rotation);
  D3DXQuaternionNormalize(&inverse, &inverse);
  D3DXMATRIX turn;
  D3DXMatrixRotationQuaternion(&turn, &inverse);
  D3DXVECTOR3 turned;
  // The scale vector is turned back by the inverse rotation and its y part taken. This can be
  // negative: a quarter turn about z with scale (2, 2, 1) gives 2 or -2 depending on its
  // direction, which is why prepare takes the absolute value.
  D3DXVec3TransformCoord(&turned, &scale, &turn);
  d.vertical_scale = turned.y;
}

void font_text_t::choose_font() {
  // Only the pixel size is compared. font_kind and bold must therefore be set before the first
  // draw: a later change waits until the size changes too.
  if (font_ && font_pixel_size_ == pixel_size_) return;
  font_.reset();
  data_t::fonts_t& cached = data_->font_cache[pixel_size_][font_kind];
  std::weak_ptr<D3DFont>& slot = bold ? cached.bold : cached.regular;
  // The cache holds weak pointers, so it keeps no font alive. lock() finds one only while another
  // text still uses it; otherwise a font is requested and entered in the slot.
  font_ = slot.lock();
  if (!font_) {
    const double display_scale = menu2::ScreenScale();
    const menu2::font_desc_t desc{static_cast<std::int32_t>(pixel_size_), font_face_of_kind(font_kind), bold, 1,
                                  display_scale < 1.35 ? 0x200 : 0x400, 0};
    menu2::get_shared_font(font_, desc);
    slot = font_;
  }
  // If no font could be had, font_ stays empty and the next prepare tries again.
  font_pixel_size_ = font_ ? pixel_size_ : 0;
}

void font_text_t::prepare(const draw::state_t& state) {
  update_transform(state);
  // A font size of 20 under a vertical scale of 1.5 gives 30 pixels. Very small scales end at 1,
  // never at 0.
  const double size = std::abs(round_even_double(static_cast<double>(font_size_) * data_->vertical_scale));
  pixel_size_ = size >= 1.0 ? static_cast<std::uint32_t>(size) : 1u;
  choose_font();
  if (cached_layout_ == layout_revision && cached_content_ == content_revision) return;
  cached_layout_ = layout_revision;
  cached_content_ = content_revision;
  // Cleared before the font test, so a text without a font has no leftover offsets.
  offset_x_ = offset_y_ = 0.0f;
  if (!font_) return;
  const WCHAR* const begin = text_.empty() ? u"" : text_.c_str();
  // The flags and icon sheet are the same as in draw_text. They must stay alike, or the alignment
  // would be worked out for a different extent from the one drawn.
  const SIZE measured = D3DFont::MeasureSegments(*font_->Shared(), nullptr, begin, begin + static_cast<std::size_t>(text_.length()),
                                                 draw_flags & ~kLowBits, nullptr, user_icon);
  const auto width = static_cast<float>(measured.cx), height = static_cast<float>(measured.cy);
  // Horizontal -1 keeps the position as the left edge. With a width of 100, 0 shifts by -50 and
  // any other value by -100.
  if (align_.horizontal != -1) offset_x_ -= align_.horizontal == 0 ? width * 0.5f : width;
  if (align_.vertical != -1) {
    // For a height of 40 the shift is -18 for alignment 0, -32 for 1 and -40 for any other value
    // except -1, which leaves the position at the top.
    offset_y_ -= height * (align_.vertical == 0 ? 0.45f : align_.vertical == 1 ? 0.8f : 1.0f);
  }
  offset_x_ = round_even_float(offset_x_);
  offset_y_ = round_even_float(offset_y_);
}

void font_text_t::draw(const draw::state_t& state) {
  // Called here as well, so that the font and offsets fit this state even if the caller has not
  // prepared the text with it.
  prepare(state);
  const D3DCOLOR color = scale_alpha(color_, alpha_, state.alpha);
  if (!visible(color) || !font_) return;
  const scoped_stage_texture_t texture(0);
  const menu2::hold_fvf_t fvf;
  D3DXVECTOR2 at = position_;
  // Only the position goes through the transform. The offsets are added afterwards in pixels,
  // since they were measured with a font already chosen at the scaled size.
  if (!is_shared_view(state) && state.transform) D3DXVec2TransformCoord(&at, &position_, state.transform.get());
  const int x = static_cast<int>(round_even_float(at.x + offset_x_));
  const int y = static_cast<int>(round_even_float(at.y + offset_y_));
  draw_text(x, y, color);
}

void font_text_t::draw_text(const int x, const int y, const D3DCOLOR color) {
  if (text_.empty() || !visible(color)) return;
  // font_ must not be null here; draw has checked it before calling.
  D3DFont::SSharedObject& object = *font_->Shared();
  const WCHAR* const begin = text_.c_str();
  const WCHAR* const end = begin + static_cast<std::size_t>(text_.length());
  const std::uint32_t flags = draw_flags & ~kLowBits;
  std::uint32_t pending = 0, current = 0;
  const effect_kernel_t* const kernel =
      effect_kind != 0 && visible(effect_color) ? effect_kernel(effect_kind, static_cast<std::int32_t>(pixel_size_))
                                                : nullptr;
  if (kernel) {
    const std::uint32_t alpha = effect_alpha(color >> 24, *kernel);
    if (alpha != 0) {
      const auto& offsets = scaled_offsets(*kernel, static_cast<std::int32_t>(pixel_size_));
      // The effect colour's own alpha only decides whether the effect is drawn at all; the
      // computed alpha then replaces it. With 0x80 and the default 0xFF000000 the shade is
      // 0x80000000.
      const D3DCOLOR shade = (alpha << 24) | (effect_color & 0x00FFFFFFu);
      // The effect is drawn first, at all of the kernel's offsets in one call, so that the text
      // itself lands on top of it.
      D3DFont::Draw(object, x, y, reinterpret_cast<const float(*)[2]>(offsets.data()), static_cast<int>(offsets.size()),
                    begin, end, 1.0f, 1.0f, flags | kEffectFlags, shade, &pending, &current, user_icon);
    }
  }
  static const float kPlain[1][2] = {{0.0f, 0.0f}};
  pending = 0;
  D3DFont::Draw(object, x, y, kPlain, 1, begin, end, 1.0f, 1.0f, flags, color, &pending, &current, user_icon);
}

std::shared_ptr<D3DFont_UserIcon> make_user_icon(const std::int32_t image_id) {
  const imageinf_t* const record = find_image_inf(image_id);
  if (!record) return nullptr;
  // The cell width drops any fraction: a source from 10 to 42.5 gives 32.
  const auto width = static_cast<std::int32_t>(std::trunc(record->source_right() - record->source_left()));
  const wstring_t name = string_cast_from_cstr(record->picture_name().c_str());
  const WCHAR* const path = CreateFileName(ResourceFileNames, menu2::kPictureFileKind, name.empty() ? u"" : name.c_str());
  // When no file name comes back, the icon sheet is still made, with an empty path. Null is
  // returned only for an unknown image id.
  return std::make_shared<D3DFont_UserIcon>(path ? path : u"", width);
}

}  // namespace tovrane::widget
