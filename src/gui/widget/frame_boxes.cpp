// The frame box and the balloon box.
#include "gui/widget/frame_boxes.h"

#include <algorithm>
#include <cmath>

#include "device/d3d/texture.h"
#include "device/ui/balloon.h"
#include "gui/menu2/resources/bokeh.h"
#include "gui/menu2/base/draw_scopes.h"
#include "gui/menu2/appearance/frame_appearance.h"
#include "tlib/rounding.h"

namespace tovrane::widget {
namespace {

constexpr std::uint32_t kBalloonBoxFlags = 0x4010004;  // centred, kept in place, owner-drawn
// Added on each side, so the backdrop is 24 pixels wider and higher than the box.
constexpr double kBackdropMargin = 12.0;

// The box's alpha times the state's, at most 1.
double limited_alpha(const double own, const double state) { return std::min(own * state, 1.0); }

}  // namespace

namespace detail {

// Returns true only when the pixel rectangle was worked out again, which tells the boxes' prepare
// methods whether their own layout must follow. The rotation is not used.
bool pixel_rect_t::update(const draw::state_t& state, const rect_t& rect) {
  D3DXVECTOR3 scale, translation;
  D3DXQUATERNION rotation;
  // If the transform cannot be decomposed, the last scale and translation stay in force.
  if (draw::decompose(state.transform, &scale, &rotation, &translation)) {
    const float s[3] = {scale.x, scale.y, scale.z}, t[3] = {translation.x, translation.y, translation.z};
    if (!std::equal(s, s + 3, scale_) || !std::equal(t, t + 3, translation_)) {
      std::copy(s, s + 3, scale_);
      std::copy(t, t + 3, translation_);
      // A new scale or translation leaves layout_revision alone, so the cache is made stale here
      // to get past the test below.
      cached_layout_ = stale(layout_revision);
    }
  }
  if (cached_layout_ == layout_revision) return false;
  cached_layout_ = layout_revision;
  const float sx = scale_[0], sy = scale_[1], tx = translation_[0], ty = translation_[1];
  // Size and position are rounded separately to whole pixels. With left 10, right 30, a scale of
  // 1.5 and a translation of 5, the width is 30 and x is 20.
  width_ = round_even_float((rect.right - rect.left) * sx);
  height_ = round_even_float((rect.bottom - rect.top) * sy);
  x_ = round_even_float(sx * rect.left + tx);
  y_ = round_even_float(sy * rect.top + ty);
  return true;
}

}  // namespace detail

// ---- Frame box -----------------------------------------------------------------------------------

frame_box_t::frame_box_t(const rect_t& rect) {
  rect_ = rect;
  alpha_ = 1.0;
  const float size[2] = {0.0f, 0.0f};
  // Made with no size; the first prepare sets the real one, once the scale is known.
  appearance_ = menu2::make_standard_frame_appearance(size);
  if (frame_variant_switch) appearance_->variant = 1;
}

frame_box_t::~frame_box_t() = default;

void frame_box_t::prepare(const draw::state_t& state) {
  if (!update(state, rect_) || !appearance_) return;
  const float size[2] = {width_, height_};
  appearance_->SetSize(size);
}

void frame_box_t::draw(const draw::state_t& state) {
  const double a = limited_alpha(alpha_, state.alpha);
  // Written as a negated test so that a NaN alpha is turned away along with zero and negative
  // values.
  if (!(a > 0.0) || !appearance_) return;
  appearance_->SetAlpha(static_cast<float>(a));
  const menu2::draw_2d_scope_t scope(false);
  appearance_->UpdateIfDirty();
  // The scale passed on is 1 because width_ and height_ already contain the transform's scale.
  menu2::draw_param_t param(x_, y_, 1.0f, 1.0f);
  appearance_->Draw(param);
}

// ---- Balloon box ---------------------------------------------------------------------------------

balloon_box_t::balloon_box_t(const rect_t& rect) {
  rect_ = rect;
  alpha_ = 1.0;
  // This object owns the raw pointer, and the destructor deletes it.
  text_box_ = CBalloon::CreateCustom(0, 0, 0, 0, nullptr, nullptr, kBalloonBoxFlags);
}

balloon_box_t::~balloon_box_t() { delete text_box_; }

balloon_box_t& balloon_box_t::set_backdrop(const bool on) {
  // Only a real change raises layout_revision. Switching on needs that, because prepare works out
  // backdrop_rect_ only when the layout is stale.
  if ((backdrop_on_ != 0) != on) {
    backdrop_on_ = on ? 1 : 0;
    ++layout_revision;
    if (!on) backdrop_holder_.reset();
  }
  return *this;
}

void balloon_box_t::prepare(const draw::state_t& state) {
  if (!update(state, rect_) || !text_box_) return;
  const auto centre_x = static_cast<LONG>(round_even_float(width_ * 0.5f + x_));
  const auto centre_y = static_cast<LONG>(round_even_float(height_ * 0.5f + y_));
  const D3DTexture* const picture = text_box_->frame;
  // The border is a quarter of the frame picture: 64 pixels wide gives 16 on each side. Without a
  // picture there is no border.
  const LONG border_x = picture ? static_cast<LONG>(picture->image_width / 4) : 0;
  const LONG border_y = picture ? static_cast<LONG>(picture->image_height / 4) : 0;
  // Number of vertical borders added to the height: with a content height of 100 and a border of
  // 16, the box is 132 high when centred and 148 otherwise.
  const LONG k = (text_box_->flags & kBalloonCentred) ? 2 : 3;
  const auto w = static_cast<LONG>(width_), h = static_cast<LONG>(height_);
  text_box_->box = {0, 0, w + 2 * border_x, h + k * border_y};
  text_box_->Place();
  text_box_->anchor_x = centre_x;
  text_box_->anchor_y = centre_y;
  // Only the size is kept from the first Place. The corner goes back to 0, 0 so that the second
  // Place starts from an unmoved box, now with the anchor at the centre.
  text_box_->box = {0, 0, text_box_->box.right - text_box_->box.left, text_box_->box.bottom - text_box_->box.top};
  text_box_->Place();
  text_box_->tail_hidden = 1;
  if (backdrop_on_) {
    // A width of 101 gives 50.5 + 12 = 62.5, cut to 62, so the backdrop reaches 62 pixels to
    // either side of the centre.
    const auto hx = static_cast<LONG>(std::trunc(w * 0.5 + kBackdropMargin));
    const auto hy = static_cast<LONG>(std::trunc(h * 0.5 + kBackdropMargin));
    backdrop_rect_ = {centre_x - hx, centre_y - hy, centre_x + hx, centre_y + hy};
  }
}

void balloon_box_t::draw(const draw::state_t& state) {
  const double a = limited_alpha(alpha_, state.alpha);
  if (!(a > 0.0) || !text_box_) return;
  if (backdrop_on_) menu2::bokeh_t::create(backdrop_holder_, backdrop_rect_, static_cast<float>(a));
  // The flag is off only for the Draw call below and is set again after it, so outside this method
  // the balloon stays marked as owner-drawn.
  text_box_->flags &= ~kBalloonOwnerDrawn;
  // The box's alpha goes into the top byte over white: 0.5 gives 127, so the tint is 0x7FFFFFFF.
  text_box_->tint = (static_cast<std::uint32_t>(std::trunc(a * 255.0)) << 24) | 0x00FFFFFFu;
  CBalloon::Draw(text_box_);
  text_box_->flags |= kBalloonOwnerDrawn;
}

}  // namespace tovrane::widget
