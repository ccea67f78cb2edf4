// The runners of sprites and character models: their tween items and the shake; a sprite then
// chooses its filter.
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/link_hover.h"
#include "script/scene/objects/tween_runner.h"
#include "tlib/text/trans_code.h"

namespace tovrane::script {

namespace {

// Advances sprites and character models by one time step. Each runner wraps its object in a target
// and hands it to run_tween_pass; the target's capture stores an item's start values and its apply
// writes the values for a progress p. When the pass finishes, the shake is added using the time in
// t. The rest position links the two: moves write it and the shake swings around it. An ended pass
// answers 0, which makes the list's step remove the entry.
constexpr float kItemDegrees = 57.295776f;
constexpr float kItemRadians = 0.017453292f;
constexpr std::uint32_t kPlayLooping = 25;
constexpr std::uint32_t kItemPlayOnce = 9;

void Capture(TweenItem& item, const float a, const float b) {
  item.start_a = TweenOperand::of_float(a);
  item.start_b = b;
}

class SpriteTarget final : public TweenTarget {
 public:
  explicit SpriteTarget(CSprite& sprite) : s_(sprite) {}

  void capture(TweenItem& item) override {
    switch (item.type) {
      case TWEEN_MOVE:
      case TWEEN_MOVE_BY: Capture(item, s_.position.x, s_.position.y); break;
      // Alpha is the top byte of the colour; the shift is unsigned, so 0x80FFFFFF gives 128 and
      // not a negative number.
      case TWEEN_ALPHA: item.start_a = TweenOperand::of_int(static_cast<std::int32_t>(s_.colour >> 24)); break;
      case TWEEN_SCALE: Capture(item, s_.scale.x, s_.scale.y); break;
      case TWEEN_SHAKE:
        Capture(item, s_.shake_x, s_.shake_y);
        // The place where the sprite stands now becomes the centre of the shake and the point it
        // returns to.
        s_.rest_x = s_.position.x;
        s_.rest_y = s_.position.y;
        break;
      case TWEEN_COLOR: item.start_a = TweenOperand::of_int(static_cast<std::int32_t>(s_.colour)); break;
      default: break;
    }
  }

  void apply(const TweenItem& item, const float p) override {
    const float sa = item.start_a.as_float(), ax = item.a.as_float();
    switch (item.type) {
      case TWEEN_MOVE: Move(tween_value(sa, ax, p), tween_value(item.start_b, item.b, p)); break;
      // The item holds a distance here, not a target: start 100 and distance 40 give 120 at p 0.5.
      case TWEEN_MOVE_BY: Move(sa + ax * p, item.start_b + item.b * p); break;
      case TWEEN_ALPHA: {
        const std::int32_t alpha = tween_int(item.start_a.as_int(), item.a.as_int(), p);
        // Replaces the top byte and keeps the other three: 0x80123456 with alpha 255 becomes
        // 0xFF123456. The mask keeps a value outside 0 to 255 from reaching other bits.
        s_.colour = (s_.colour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) & 0xFFu) << 24;
        break;
      }
      case TWEEN_SCALE: {
        const float scale = display_scale();
        // The captured start is the sprite's live scale, which already includes the display scale,
        // so only the target is multiplied: with a display scale of 1.5, a target of 2 becomes 3.
        s_.scale.x = tween_value(sa, scale * ax, p);
        s_.scale.y = tween_value(item.start_b, scale * item.b, p);
        s_.camera_offset = 1.0f;  // the third scale member
        break;
      }
      case TWEEN_SHAKE:
        s_.shake_x = tween_value(sa, ax, p);
        s_.shake_y = tween_value(item.start_b, item.b, p);
        // Once both amplitudes are 0 the sprite goes back to its rest position; otherwise it would
        // keep the last shake offset.
        if (s_.shake_x == 0.0f && s_.shake_y == 0.0f) s_.position = {s_.rest_x, s_.rest_y};
        break;
      case TWEEN_DRAW_MODE: s_.blend = item.a.as_int(); break;
      case TWEEN_MOTION:
        s_.play(TRANS_CODE::WstringToAnsiString(item.text).c_str(), item.a.as_int() != 0 ? kPlayLooping : kItemPlayOnce,
                0.0);
        break;
      case TWEEN_PRIORITY: set_item_priority(item, s_.name); break;
      case TWEEN_SOUND: play_item_sound(item); break;
      case TWEEN_COLOR: {
        const auto start = static_cast<std::uint32_t>(item.start_a.as_int());
        const auto target = static_cast<std::uint32_t>(item.a.as_int());
        // Replaces the whole colour, alpha byte included, unlike the alpha item.
        s_.colour = tween_color(start, target, p);
        break;
      }
      case TWEEN_VOICE: play_item_voice(item); break;
      default: break;
    }
  }

 private:
  // Sets the rest position along with the position, so a shake running during a move follows the
  // moving point.
  void Move(const float x, const float y) {
    s_.position = {x, y};
    s_.rest_x = x;
    s_.rest_y = y;
    refresh_link_hover(s_);
  }
  CSprite& s_;
};

class ModelTarget final : public TweenTarget {
 public:
  explicit ModelTarget(CL2DModel& model) : m_(model) {}

  void capture(TweenItem& item) override {
    const ModelPose pose = m_.pose();
    switch (item.type) {
      case TWEEN_PIVOT: Capture(item, pose.pivot_x, pose.pivot_y); break;
      case TWEEN_MOVE:
      case TWEEN_MOVE_BY: Capture(item, pose.x, pose.y); break;
      case TWEEN_ALPHA:
      // Both items start from the opacity on a scale of 0 to 255, because a model takes only the
      // alpha of a colour.
      case TWEEN_COLOR: item.start_a = TweenOperand::of_int(saturate_to_int32(pose.opacity * 255.0)); break;
      case TWEEN_SCALE: Capture(item, pose.scale_x, pose.scale_y); break;
      // Items count in degrees while the pose is in radians; apply converts back. A rotation has
      // one value, so the second is 0.
      case TWEEN_ROTATE: Capture(item, pose.rotation * kItemDegrees, 0.0f); break;
      case TWEEN_SHAKE: Capture(item, m_.shake_x, m_.shake_y); break;
      default: break;
    }
  }

  void apply(const TweenItem& item, const float p) override {
    // Works on a copy: cases that break have it written back at the end, and cases that return
    // leave the pose alone.
    ModelPose pose = m_.pose();
    const float sa = item.start_a.as_float(), ax = item.a.as_float();
    switch (item.type) {
      case TWEEN_PIVOT:
        // An immediate pivot change shifts the model by the same difference: a pivot going from 10
        // to 30 moves x from 100 to 120. A timed change leaves the position as it is.
        if (item.duration == 0.0) Move(pose, pose.x + (ax - sa), pose.y + (item.b - item.start_b));
        pose.pivot_x = tween_value(sa, ax, p);
        pose.pivot_y = tween_value(item.start_b, item.b, p);
        break;
      case TWEEN_MOVE: Move(pose, tween_value(sa, ax, p), tween_value(item.start_b, item.b, p)); break;
      case TWEEN_MOVE_BY: Move(pose, sa + ax * p, item.start_b + item.b * p); break;
      case TWEEN_ALPHA: pose.opacity = static_cast<float>(tween_int(item.start_a.as_int(), item.a.as_int(), p)) / 255.0f; break;
      case TWEEN_COLOR: {
        // Only the top byte of the target colour counts: 0x80FFFFFF gives 128, an opacity of about
        // 0.5.
        const auto alpha = static_cast<std::int32_t>(static_cast<std::uint32_t>(item.a.as_int()) >> 24);
        pose.opacity = static_cast<float>(tween_int(item.start_a.as_int(), alpha, p)) / 255.0f;
        break;
      }
      case TWEEN_SCALE:
        pose.scale_x = tween_value(sa, ax, p);
        pose.scale_y = tween_value(item.start_b, item.b, p);
        break;
      case TWEEN_ROTATE: pose.rotation = tween_value(sa, ax, p) * kItemRadians; break;
      case TWEEN_SHAKE:
        m_.shake_x = tween_value(sa, ax, p);
        m_.shake_y = tween_value(item.start_b, item.b, p);
        if (m_.shake_x == 0.0f && m_.shake_y == 0.0f) {
          pose.x = m_.rest_x;
          pose.y = m_.rest_y;
        }
        break;
      case TWEEN_MOTION:
        m_.start_motion(item.text, item.a.as_int());
        m_.drawn = 0;
        return;
      case TWEEN_PRIORITY: set_item_priority(item, m_.name); return;
      case TWEEN_SOUND: play_item_sound(item); return;
      case TWEEN_VOICE: play_item_voice(item); return;
      default: return;
    }
    m_.set_pose(pose);
  }

 private:
  // Changes the caller's copy and the model's rest position; the model itself moves only when the
  // pose is set afterwards.
  void Move(ModelPose& pose, const float x, const float y) {
    pose.x = m_.rest_x = x;
    pose.y = m_.rest_y = y;
  }
  CL2DModel& m_;
};

}  // namespace

int run_sprite_items(CSprite& sprite, const double dt) {
  SpriteTarget target(sprite);
  double t = dt;
  switch (run_tween_pass(sprite.tweens, dt, target, nullptr, &t)) {
    case TweenPass::kEnded: return 0;
    // The sprite stays in the list, but the shake and the filter choice are skipped for this step.
    case TweenPass::kRewound: return 1;
    case TweenPass::kFinished: break;
  }
  float dx = 0.0f, dy = 0.0f;
  // The offset is added to the rest position, not to the last position, so offsets do not pile up:
  // with rest 100, offsets 3 and then -2 give 103 and then 98.
  if (shake_step(sprite.shake_x, sprite.shake_y, sprite.shake_timer, t, &dx, &dy))
    sprite.position = {sprite.rest_x + dx, sprite.rest_y + dy};
  // Chosen last, after the items and the shake have changed the sprite in this step.
  sprite.filter = sprite.is_transformed() ? 2 : 1;
  return 1;
}

int run_model_items(CL2DModel& model, const double dt) {
  ModelTarget target(model);
  double t = dt;
  switch (run_tween_pass(model.tweens, dt, target, nullptr, &t)) {
    case TweenPass::kEnded: return 0;
    case TweenPass::kRewound: return 1;
    case TweenPass::kFinished: break;
  }
  float dx = 0.0f, dy = 0.0f;
  if (shake_step(model.shake_x, model.shake_y, model.shake_timer, t, &dx, &dy)) {
    // Read again after the pass, so that values the items have just written are kept and only x
    // and y are replaced.
    ModelPose pose = model.pose();
    pose.x = model.rest_x + dx;
    pose.y = model.rest_y + dy;
    model.set_pose(pose);
  }
  return 1;
}

}  // namespace tovrane::script
