// The sprite object: its load, its motions by name, the choice of the drawn direction variant
// from the angle to the camera, its placement and its drawing in the field's layer.
#include "field/objects/sprite_object.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/sprite/sprite.h"
#include "device/d3d/texture.h"
#include "field/objects/current_field_setting.h"
#include "field/objects/object_values.h"
#include "field/timeline/field_timeline.h"
#include "fieldbase/size_divisor.h"

namespace tovrane::dunsoke {
namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr std::uint32_t kPlayFlags = SPRITE_PLAYING | 0x1;  // played by the field, visible bit set
constexpr std::int32_t kSpriteLayer = 1;
constexpr float kPixelsPerUnit = 40.0f;

// The snapped angles in radians, by whole degrees.
float SnappedRadians(const int degrees) {
  switch (degrees) {
    case 1: return 0.017453292f;
    case 44: return 0.7679449f;
    case 46: return 0.80285144f;
    case 91: return 1.5882496f;
    case 134: return 2.338741f;
    case 136: return 2.3736477f;
    case 179: return 3.1241393f;
    case 181: return 3.159046f;
    case 224: return 3.9095376f;
    case 226: return 3.9444442f;
    case 269: return 4.694936f;
    case 314: return 5.480334f;
    case 316: return 5.51524f;
    default: return 6.265732f;  // 359
  }
}

int Within(const int value, const int low, const int high) { return value >= low && value <= high; }

// Takes the new angle d and the previous angle p in whole degrees and gives a degree just beside a
// sector boundary, on the side p was on. With d = 40, a previous 50 gives 46 and a previous 30
// gives 44, so jitter around 45 does not change the variant.
int SideByDegrees(const int d, const int p) {
  if (d < 21 || d > 339) return p <= 179 ? 1 : 359;
  // Around 90 and 270 the previous angle does not matter: 91 and 269 both fall in the middle
  // quarters that SpriteDirectionVariant draws with variant 1 for four directions.
  if (Within(d, 70, 110)) return 91;
  if (Within(d, 160, 200)) return p >= 180 ? 181 : 179;
  if (Within(d, 250, 290)) return 269;
  if (Within(d, 25, 65)) return Within(p, 45, 224) ? 46 : 44;
  if (Within(d, 115, 155)) return Within(p, 135, 314) ? 136 : 134;
  if (Within(d, 205, 245)) return Within(p, 45, 224) ? 224 : 226;
  if (Within(d, 295, 335)) return Within(p, 135, 314) ? 314 : 316;
  return 0;  // keeps the angle
}

int EndOfAnimation(ISprite*, double, void*) { return 1; }
int EventOfAnimation(ISprite*, std::uint8_t, void*) { return 1; }

bool SamePrefix(const std::string& a, const std::string& b, const std::size_t length) {
  if (a.size() < length || b.size() < length) return false;
  return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(length), b.begin(),
                    [](const char x, const char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

}  // namespace

// Bands are tested in whole degrees, but an angle outside them is returned unrounded.
float SnapSpriteViewAngle(const float rel, const float previous) {
  const int d = WholeDegrees(rel * kDegreesPerRadian);
  const int p = WholeDegrees(previous * kDegreesPerRadian);
  const int snapped = SideByDegrees(d, p);
  return snapped == 0 ? rel : SnappedRadians(snapped);
}

int SpriteDirectionVariant(const int directions, const float degrees, bool& mirror) {
  // The nearest 45-degree sector: 0 below 22.5, 4 around 180, and 8 from 337.5 up, which faces the
  // same way as 0.
  const int s = static_cast<int>(std::floor((degrees + 22.5f) / 45.0f));
  const int quarter = static_cast<int>(std::trunc(degrees / 90.0f));
  const bool left = degrees < 180.0f;
  mirror = false;
  switch (directions) {
    case 1: return 1;
    case 2: mirror = left; return 1;
    case 4: mirror = left; return quarter == 1 || quarter == 2 ? 1 : 3;
    // Five drawn variants cover eight directions: 90 degrees is sector 2 and 270 is sector 6, both
    // variant 2, and only the first is mirrored. Sectors 0, 4 and 8 lie on the view line and are
    // not mirrored.
    case 8: mirror = left && s != 0 && s != 4 && s != 8; return std::abs(4 - s);
    // Negative counts have separate images for both sides and no mirror: 270 degrees gives (6 + 4)
    // % 8 = 2, while 90 gives 6.
    case -8: return (s + 4) % 8;
    case -4: {
      constexpr int kByQuarter[4] = {5, 7, 1, 3};
      // The clamp keeps exactly 360 degrees, which would be quarter 4, inside the table.
      return kByQuarter[std::clamp(quarter, 0, 3)];
    }
    case -2: return static_cast<int>(std::trunc(degrees / 180.0f)) == 1 ? 7 : 1;
    default: return 0;
  }
}

CSpriteObj::CSpriteObj() : CObject("dunsoke::CSpriteObj") {}

CSpriteObj::~CSpriteObj() = default;

void CSpriteObj::Release() { sprite_.reset(); }

bool CSpriteObj::Load(const char16_t* path) {
  // The old sprite goes first, so a failed load leaves the object without one; the other methods
  // test for that.
  Release();
  SetTextureSizeDivisor(CharSizeDivisor());
  ISprite* const loaded = ISprite::create(path, 1);
  // The divisor goes back to 1 before the result is tested, so a failed load does not leave it set
  // for later textures.
  SetTextureSizeDivisor(1);
  if (!loaded) return false;
  sprite_.reset(loaded);
  sprite_->layer = kSpriteLayer;
  sprite_->pixels_per_unit = kPixelsPerUnit;
  // Advanced by this object at its own speed, never by the frame loop.
  sprite_->manual = 1;
  return true;
}

// Only the played name is forgotten. The next Update then finds the requested motion different
// from it and starts it anew, even when it is the same motion.
void CSpriteObj::ClearMotion() { current_motion_.clear(); }

void CSpriteObj::SetMotion(const char* name, const bool loop, const double start_time) {
  requested_motion_ = name ? name : "";
  // The flags are replaced as a whole, which drops an earlier loop or mirror bit; Update works out
  // the mirror again.
  if (sprite_) sprite_->flags = kPlayFlags | (loop ? SPRITE_LOOP : 0u);
  Update(-start_time);
}

double CSpriteObj::GetMotionLength(const char* name) {
  if (!sprite_ || !sprite_->data) return 0.0;
  const SpriteAnimation* const record = name ? sprite_->find_animation_record(name, -1)
                                             : sprite_->find_animation_record(sprite_->animation_name);
  return record ? record->total_ms * 0.001 : 0.0;
}

bool CSpriteObj::HasMotion(const char* name) { return sprite_ && sprite_->data && sprite_->find_animation(name, -1) != -1; }

std::string CSpriteObj::PickVariant(const float rel, bool& mirror, std::size_t& suffix) {
  const std::string& requested = requested_motion_;
  // The '%' must be the last character but one, as in "walk%d"; the size test comes first so that
  // the index cannot go below zero.
  if (requested.size() >= 2 && requested[requested.size() - 2] == '%') {
    // view_angle_ is both the history that the snap looks at and its result, so this must run once
    // per update.
    view_angle_ = SnapSpriteViewAngle(rel, view_angle_);
    const float degrees = WrapAngle(view_angle_ * kDegreesPerRadian, 360.0f);
    const int variant = SpriteDirectionVariant(desc.directions, degrees, mirror);
    suffix = 2;
    return FormatMotionName(requested, variant);
  }
  // The angle is kept even without a variant, so that a later "%d" motion snaps from the current
  // facing.
  view_angle_ = rel;
  mirror = WrapAngle(rel * kDegreesPerRadian, 360.0f) < 180.0f;
  suffix = 0;
  return BoundedMotionName(requested);
}

void CSpriteObj::PlayRequested(const std::string& name, const std::size_t suffix, const double start) {
  // Asking for the motion that already plays does not restart it; ClearMotion has to come first
  // for that.
  if (requested_motion_.empty() || EqualNoCase(current_motion_, name)) return;
  // Only the direction variant changed: the animation goes on from where it is.
  const std::size_t kept = name.size() - std::min(suffix, name.size());
  const bool same_motion = !current_motion_.empty() && SamePrefix(current_motion_, name, kept);
  sprite_->play(name.c_str(), sprite_->flags, same_motion ? sprite_->elapsed : start);
  current_motion_ = name;
}

void CSpriteObj::Update(const double dt) {
  if (!(flags & FOBJ_UPDATE) || !sprite_) return;
  // A negative dt carries a start time: Update(-1.5) gives a start of 1.5 and a step of 0, while a
  // positive dt gives a step scaled by the object's speed.
  const double start = std::abs(dt);
  const double step = std::max(0.0, dt) * GetSpeed();
  // The track runs before the angle, position and colour are read, so changes its keys make to
  // them show in this same update.
  RunTrack(step);
  if (!sprite_) return;  // a key released it
  const float camera_yaw = CurrentFieldSetting().camera.axis;
  // The heading seen from the camera: a heading of 10 degrees with the camera at 350 gives -340,
  // wrapped to 20.
  const float rel = WrapAngle(WrapAngle(GetAngle(), kTwoPi) - WrapAngle(camera_yaw, kTwoPi), kTwoPi);
  bool mirror = false;
  std::size_t suffix = 0;
  const std::string name = PickVariant(rel, mirror, suffix);
  PlayRequested(name, suffix, start);
  sprite_->end_callback = EndOfAnimation;
  sprite_->end_context = this;
  sprite_->event_callback = EventOfAnimation;
  sprite_->event_context = this;
  sprite_->flags = mirror ? (sprite_->flags | SPRITE_MIRROR_X) : (sprite_->flags & ~SPRITE_MIRROR_X);
  sprite_->advance(step);
  Place();
}

void CSpriteObj::Place() {
  const D3DXVECTOR3& position = GetPosition();
  const D3DXVECTOR3& offset = GetOffset();
  sprite_->position_3d = {position.x + offset.x, position.y + offset.y + desc.y_offset, position.z + offset.z};
  const D3DXVECTOR3& scale = GetScale();
  sprite_->scale = {scale.x * desc.scale, scale.y * desc.scale};
  const D3DXCOLOR& color = GetColor();
  sprite_->colour = PackColor(color);
  sprite_->rotation = GetRotation().z;
}

void CSpriteObj::Draw(const int pass, const int layer) {
  if (!(flags & FOBJ_DRAW) || !sprite_ || sprite_->layer != layer) return;
  // The packed byte decides, not the float: an alpha of 0.999 rounds to 255 and the sprite draws
  // as opaque, in whichever pass is asked for.
  if ((sprite_->colour >> 24) == 0xFF) {
    sprite_->draw_ex(pass);
  } else if (pass == 1) {
    sprite_->draw_ex(0);
    sprite_->draw_ex(1);
  } else if (pass != 0) {
    sprite_->draw_ex(pass);
  }
}

}  // namespace tovrane::dunsoke
