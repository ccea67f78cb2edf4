// The sprite shape: a unit's sprite drawn in screen space.
#include <algorithm>
#include <cmath>

#include "battle/presentation/shapes/shapes.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "core/sprite/sprite.h"
#include "platform/kernel/format.h"

namespace tovrane::Interface {

namespace {
// Shows a unit as a 2D sprite picked by the record's picture number. The constructor creates the
// sprite and starts an animation; the setters then write straight into the sprite's fields, and
// draw renders whatever they left there. Creating the sprite can fail, so the setters and draw do
// nothing while the pointer is null.
constexpr std::int32_t kLinearFilter = 2;
constexpr std::uint32_t kDrawnByOwner = 0x1;  // the sprite's visible bit, held only while it draws
}  // namespace

std::int32_t alpha_byte(const double a) {
  // Adding 0.5 makes the cast round to nearest: 0.5 becomes 128.0 and gives 128. The range is
  // tested on the double, because casting an out-of-range value to an integer is undefined.
  const double rounded = a * 255.0 + 0.5;
  if (!(rounded >= 0.0)) return 0;  // also NaN
  if (rounded >= 255.0) return 255;
  return static_cast<std::int32_t>(rounded);
}

sprite_shape_t::sprite_shape_t(const actorinf_t& record, const draw::priority_id priority)
    : base_scale_(record.size() * 0.575f) {
  WCHAR name[32] = {};
  // Picture 7 gives unit\ch007.
  swprintf_s(name, std::size(name), u"unit\\ch%03d", record.picture());
  sprite_ = ISprite::create(name, 1);
  if (sprite_ != nullptr) {
    // Each further animation is tried only when the one before could not be played.
    if (!sprite_->play("STAND_1", 0, 0.0) && !sprite_->play("RUN_1", 0, 0.0)) sprite_->play("BASIC_1", 0, 0.0);
    sprite_->filter = kLinearFilter;
    sprite_->show_first_frame();  // standing already in the frame that made it
  }
  set_priority(1.0f, priority);
}

sprite_shape_t::~sprite_shape_t() { delete sprite_; }

void sprite_shape_t::set_position(const float x, const float y) {
  if (sprite_ == nullptr) return;
  sprite_->position = D3DXVECTOR2(x, y);
  sprite_->position_3d = D3DXVECTOR3(x, y, 0.0f);
}

void sprite_shape_t::set_scale(const float s) {
  if (sprite_ == nullptr) return;
  sprite_->scale = D3DXVECTOR2(s * base_scale_, s * base_scale_);
}

void sprite_shape_t::set_alpha(const double a) {
  if (sprite_ == nullptr) return;
  // Only the top byte is replaced, so the sprite keeps its colour.
  sprite_->colour = (sprite_->colour & 0x00FFFFFFu) | static_cast<std::uint32_t>(alpha_byte(a)) << 24;
}

void sprite_shape_t::draw(const draw::state_t& /*state*/) {
  if (sprite_ == nullptr || (sprite_->colour >> 24) == 0) return;
  sprite_->flags |= kDrawnByOwner;
  sprite_->draw(true);
  sprite_->flags &= ~kDrawnByOwner;
}

}  // namespace tovrane::Interface
