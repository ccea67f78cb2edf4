// The image box.
#include "gui/widget/image_box.h"

#include <cctype>
#include <cmath>
#include <optional>

#include "device/d3d/graphic_texture.h"
#include "gui/menu2/base/draw_scopes.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "tlib/files/file_names.h"
#include "tlib/text/basic_string.h"

namespace tovrane::widget {
namespace {

// Turns an image record into a textured quad on the screen. The record gives a texture and a local
// quad around the origin; set_record stores both with the texture coordinates, place scales and
// moves the quad into the rectangle, and draw_image tints and draws it. An image box does the
// placing in prepare, when its layout revision has moved, so prepare has to come before draw.
// Texture coordinates and corners share one clockwise order from the top left, which the vertex
// loops rely on.
constexpr int kSpriteKind = 5;
constexpr char kSpritePrefix[] = "..\\sprite\\";

bool starts_with_ignoring_case(const std::string& text, const char* prefix) {
  const std::size_t n = std::char_traits<char>::length(prefix);
  // Keeps the loop below inside the text, which may be shorter than the prefix.
  if (text.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    // tolower is undefined for negative values, which a plain char above 127 may have, hence the
    // casts.
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<graphic::texture_t> record_texture(const imageinf_t* const record) {
  if (!record) return nullptr;
  std::string name = record->picture_name();
  int kind = menu2::kPictureFileKind;
  if (starts_with_ignoring_case(name, kSpritePrefix)) {
    // sizeof counts the terminating zero, so one is taken off: the 10 characters of the prefix go
    // and the rest is looked up under the sprite kind.
    name.erase(0, sizeof kSpritePrefix - 1);
    kind = kSpriteKind;
  }
  const wstring_t wide = string_cast_from_cstr(name.c_str());
  const WCHAR* const path = CreateFileName(ResourceFileNames, kind, wide.empty() ? u"" : wide.c_str());
  return graphic::make_file_texture(path);
}

image_quad_t record_quad(const imageinf_t* const record, const std::shared_ptr<graphic::texture_t>& texture) {
  image_quad_t out;
  if (!record) return out;
  // Has to come before the sizes are read: the NaN edges and the texture coordinates below depend
  // on them.
  if (texture) texture->resolve();
  const D3DTexture* const loaded = texture ? texture->texture.get() : nullptr;
  const float sl = record->source_left(), st = record->source_top();
  float sr = record->source_right(), sb = record->source_bottom();
  if (loaded) {
    // A NaN right or bottom edge means up to the picture's own edge.
    if (std::isnan(sr)) sr = static_cast<float>(loaded->image_width);
    if (std::isnan(sb)) sb = static_cast<float>(loaded->image_height);
  }
  // A NaN offset centres the picture on the position: a source 64 wide gives -32, and a quad from
  // -32 to 32. The edges must be settled before this.
  const float ox = std::isnan(record->offset_x()) ? -(sr - sl) / 2.0f : record->offset_x();
  const float oy = std::isnan(record->offset_y()) ? -(sb - st) / 2.0f : record->offset_y();
  out.quad = {ox, oy, ox + (sr - sl), oy + (sb - st)};
  // Coordinates are fractions of the surface, which can be larger than the image: an edge at 100
  // on a surface 128 wide gives 0.78125. The size test prevents a division by zero.
  if (loaded && loaded->surface_width > 0 && loaded->surface_height > 0) {
    const float w = static_cast<float>(loaded->surface_width), h = static_cast<float>(loaded->surface_height);
    out.u0 = sl / w;
    out.v0 = st / h;
    out.u1 = sr / w;
    out.v1 = sb / h;
  }
  return out;
}

namespace detail {

void image_box_t<void>::set_record(const imageinf_t* const record) {
  texture_ = record_texture(record);
  image_id_ = record ? record->image_id() : 0;
  if (record) {
    // Makes the next prepare place the new quad; until then the zeroed corners hold no area from
    // the former picture.
    ++layout_revision;
    for (D3DXVECTOR3& c : corners_) c = {0.0f, 0.0f, 0.0f};
  }
  const image_quad_t q = record_quad(record, texture_);
  quad_ = q.quad;
  const float u[4] = {q.u0, q.u1, q.u1, q.u0}, v[4] = {q.v0, q.v0, q.v1, q.v1};
  for (int i = 0; i < 4; ++i) vertices_[i] = {0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFF, u[i], v[i]};
}

// The offsets are scaled with the picture, so it grows around the position: a quad from -32 to 32
// at scale 2 and position 100 spans 36 to 164.
void image_box_t<void>::place(const D3DXVECTOR2& position, const D3DXVECTOR2& scale) {
  rect_ = {quad_.left * scale.x + position.x, quad_.top * scale.y + position.y, quad_.right * scale.x + position.x,
           quad_.bottom * scale.y + position.y};
}

void image_box_t<void>::set_corners_from_rect() {
  corners_[0] = {rect_.left, rect_.top, 0.0f};
  corners_[1] = {rect_.right, rect_.top, 0.0f};
  corners_[2] = {rect_.right, rect_.bottom, 0.0f};
  corners_[3] = {rect_.left, rect_.bottom, 0.0f};
}

void image_box_t<void>::draw_image(const draw::state_t& state, const D3DCOLOR color, const double alpha,
                                   const D3DXVECTOR2& scale, const bool round) {
  const D3DCOLOR scaled = scale_alpha(color, alpha, state.alpha);
  if (!visible(scaled)) return;
  // Declared outside the condition so that a holder made for a scaled picture lives until the fan
  // is drawn.
  std::optional<menu2::texture_filter_holder_t> linear;
  if (scale.x != 1.0f || scale.y != 1.0f) linear.emplace(D3DTEXF_LINEAR);
  // Snapping needs both the state's flag and the box's own round flag.
  place_vertices(state, corners_, vertices_, 4, state.pixel_snap && round);
  for (textured_vertex_t& v : vertices_) v.color = scaled;
  draw_textured_fan(vertices_, 4, texture_);
}

}  // namespace detail

image_box_t::image_box_t(const std::int32_t image_id, const D3DXVECTOR2& position, const double alpha,
                         const float scale) {
  init(find_image_inf(image_id), position, alpha, scale);
}

image_box_t::image_box_t(const imageinf_t* const record, const D3DXVECTOR2& position, const double alpha,
                         const float scale) {
  init(record, position, alpha, scale);
}

void image_box_t::prepare(const draw::state_t&) {
  if (cached_layout_ == layout_revision) return;
  cached_layout_ = layout_revision;
  place(position_, scale_);
  set_corners_from_rect();
}

}  // namespace tovrane::widget
