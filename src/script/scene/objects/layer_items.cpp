// The layer's runner: its page animation, then its tween items, the shake, the texture scroll
// and the choice between point and linear filtering.
#include <cmath>
#include <cstring>

#include "data/random/xorshift128_draws.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/page_animation.h"
#include "script/scene/objects/tween_runner.h"

namespace tovrane::script {

namespace {

// Advances one layer by one time step. run_layer_items first steps the page animation, then lets
// run_tween_pass drive the tween items through a LayerTarget, which reads start values from the
// layer and writes the in-between values back. Shake, texture scroll and the filter choice follow
// only when that pass finishes, using the time it hands back. The rest point is the position
// without shake: moves set both, while a shake changes the position alone. Changes to geometry or
// colour are marked in the layer's flags.
constexpr float kDegrees = 57.295776f;
constexpr float kRadians = 0.017453292f;
// Five 4-byte members come first, so u starts at byte 20 and v at byte 24; scrolled vertices must
// have this layout.
constexpr std::size_t kTexCoordOffset = 20;  // x, y, z, rhw, colour, then u and v

// Mode 0 overwrites, 1 is ordinary alpha blending and 2 adds light. A mode outside 0 to 4 leaves
// the present blend alone.
void SetBlend(CLayer& layer, const std::int32_t mode) {
  static constexpr D3DBLEND kPairs[5][2] = {{D3DBLEND_ONE, D3DBLEND_ZERO},
                                            {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                                            {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                                            {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
                                            {D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR}};
  if (mode < 0 || mode > 4) return;
  layer.source_blend = kPairs[mode][0];
  layer.destination_blend = kPairs[mode][1];
}

// Only borrows the layer, and lives for a single run_layer_items call.
class LayerTarget final : public TweenTarget {
 public:
  explicit LayerTarget(CLayer& layer) : layer_(layer) {}

  // Start values are stored in the units of the item's targets, which apply converts back:
  // rotation in degrees, scale without base_scale. Types not listed need no start value.
  void capture(TweenItem& item) override {
    switch (item.type) {
      case TWEEN_PIVOT: Capture(item, layer_.pivot[0], layer_.pivot[1]); break;
      case TWEEN_MOVE:
      case TWEEN_MOVE_BY: Capture(item, layer_.position[0], layer_.position[1]); break;
      case TWEEN_ALPHA: item.start_a = TweenOperand::of_int(static_cast<std::int32_t>(layer_.color >> 24)); break;
      // With base_scale 1.5 a stored scale of 3.0 is captured as 2.0. base_scale must not be zero.
      case TWEEN_SCALE: Capture(item, layer_.scale[0] / layer_.base_scale, layer_.scale[1] / layer_.base_scale); break;
      case TWEEN_ROTATE: Capture(item, layer_.rotation * kDegrees, 0.0f); break;
      case TWEEN_SHAKE: Capture(item, layer_.shake_x, layer_.shake_y); break;
      case TWEEN_SCROLL: Capture(item, layer_.scroll_u, layer_.scroll_v); break;
      case TWEEN_COLOR: item.start_a = TweenOperand::of_int(static_cast<std::int32_t>(layer_.color)); break;
      default: break;
    }
  }

  void apply(const TweenItem& item, const float p) override {
    const float sa = item.start_a.as_float();
    const float ax = item.a.as_float();
    switch (item.type) {
      case TWEEN_PIVOT: ApplyPivot(item, p); break;
      case TWEEN_MOVE: Move(tween_value(sa, ax, p), tween_value(item.start_b, item.b, p)); break;
      // Here a and b are distances, not targets: start 100 with a = 50 gives 125 at p = 0.5.
      // Working from the captured start keeps steps from adding up.
      case TWEEN_MOVE_BY: Move(sa + ax * p, item.start_b + item.b * p); break;
      case TWEEN_ALPHA: ApplyAlpha(item, p); break;
      case TWEEN_SCALE:
        layer_.scale[0] = tween_value(sa, ax, p) * layer_.base_scale;
        layer_.scale[1] = tween_value(item.start_b, item.b, p) * layer_.base_scale;
        layer_.flags |= PlanePositionsChanged;
        break;
      case TWEEN_ROTATE:
        layer_.rotation = tween_value(sa, ax, p) * kRadians;
        layer_.flags |= PlanePositionsChanged;
        break;
      case TWEEN_SHAKE: ApplyShake(item, p); break;
      case TWEEN_DRAW_MODE:
        // A negative a means that b holds a draw mode; otherwise a picks the blend pair.
        if (item.a.as_int() < 0) layer_.draw_mode = saturate_to_int32(item.b);
        else SetBlend(layer_, item.a.as_int());
        break;
      case TWEEN_PRIORITY:
        // The priority sits in the list entry, not in the layer; a layer that is not listed is
        // skipped.
        if (SceneObject* const entry = find_object_by_layer(&layer_)) entry->priority = item.a.as_int();
        break;
      case TWEEN_SCROLL:
        layer_.scroll_u = tween_value(sa, ax, p);
        layer_.scroll_v = tween_value(item.start_b, item.b, p);
        break;
      case TWEEN_SOUND: play_item_sound(item); break;
      case TWEEN_COLOR: ApplyColor(item, p); break;
      case TWEEN_VOICE: play_item_voice(item); break;
      default: break;
    }
  }

 private:
  static void Capture(TweenItem& item, const float a, const float b) {
    item.start_a = TweenOperand::of_float(a);
    item.start_b = b;
  }

  void Move(const float x, const float y) {
    layer_.position[0] = layer_.rest_x = x;
    layer_.position[1] = layer_.rest_y = y;
    layer_.flags |= PlanePositionsChanged;
  }

  void ApplyPivot(const TweenItem& item, const float p) {
    const float sx = item.start_a.as_float(), sy = item.start_b;
    const float tx = item.a.as_float(), ty = item.b;
    // Only an instant pivot change moves the layer along: a pivot going from 100 to 160 at
    // base_scale 1.5 shifts the position by 90. A timed change leaves the position alone.
    if (item.duration == 0.0) {
      // The picture stays where it was: the position follows the pivot.
      Move(layer_.position[0] + (tx - sx) * layer_.base_scale, layer_.position[1] + (ty - sy) * layer_.base_scale);
    }
    layer_.pivot[0] = tween_value(sx, tx, p);
    layer_.pivot[1] = tween_value(sy, ty, p);
    layer_.flags |= PlanePositionsChanged;
  }

  // Replaces the top byte and keeps red, green and blue, whereas ApplyColor writes all four parts,
  // alpha included.
  void ApplyAlpha(const TweenItem& item, const float p) {
    const auto alpha = static_cast<std::uint32_t>(tween_int(item.start_a.as_int(), item.a.as_int(), p)) & 0xFFu;
    layer_.color = (layer_.color & 0x00FFFFFFu) | alpha << 24;
    layer_.flags |= PlaneAlphaChanged;
  }

  void ApplyShake(const TweenItem& item, const float p) {
    layer_.shake_x = tween_value(item.start_a.as_float(), item.a.as_float(), p);
    layer_.shake_y = tween_value(item.start_b, item.b, p);
    // When both strengths reach zero the layer goes back to its rest point, which removes the last
    // shake offset.
    if (layer_.shake_x != 0.0f || layer_.shake_y != 0.0f) return;
    layer_.position[0] = layer_.rest_x;
    layer_.position[1] = layer_.rest_y;
    layer_.flags |= PlanePositionsChanged;
  }

  void ApplyColor(const TweenItem& item, const float p) {
    const auto start = static_cast<std::uint32_t>(item.start_a.as_int());
    const auto target = static_cast<std::uint32_t>(item.a.as_int());
    layer_.color = tween_color(start, target, p);
    layer_.flags |= PlaneColorChanged;
  }

  CLayer& layer_;
};

// The page animation: the clock runs on to the animation's end; the frame holding it acts.
void StepPageAnimation(CLayer& layer, const double dt) {
  // Time is capped at the total, so the last frame goes on holding. With two frames of 0.5, a time
  // of 0.4 plus a dt of 0.2 gives 0.6, past the first end, so the second frame acts; exactly 0.5
  // picks it too. Frames that a long step jumps over are not acted on.
  if (layer.timeline_name.empty()) return;
  const LayerTimeline& frames = layer.timelines[layer.timeline_name];
  double total = 0.0;
  for (const PageFrame& frame : frames) total += frame.duration;
  layer.timeline_time = std::fmin(total, layer.timeline_time + dt);
  double end = 0.0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    end += frames[i].duration;
    if (layer.timeline_time >= end && i + 1 < frames.size()) continue;
    const PageFrame& frame = frames[i];
    // The page is applied only when it differs from the one showing, not on every step.
    if (frame.kind == kPageFrameShow && frame.page != layer.timeline_frame) {
      layer.timeline_frame = frame.page;
      apply_page(layer, frame.page);
    } else if (frame.kind == kPageFrameStart && !frame.names.empty()) {
      // Picks one of the names at random; the emptiness test above keeps the remainder from
      // dividing by zero. The name is copied so that it outlives any change to the timeline it
      // came from.
      const std::string name = frame.names[static_cast<std::size_t>(random_nonneg()) % frame.names.size()];
      play_layer_animation(layer, name);
    }
    return;
  }
}

// Moves one texture coordinate of every vertex; whole repeats are taken off once every
// coordinate lies beyond one repeat, so they stay within the device's repeat limit.
void ScrollAxis(CLayer& layer, const std::size_t offset, const double step) {
  // vertex_copy holds raw bytes, so each float is moved with memcpy at its vertex's stride.
  const std::size_t stride = static_cast<std::size_t>(layer.vertex_stride);
  float low = INFINITY, high = -INFINITY;
  for (std::int32_t i = 0; i < layer.vertex_count; ++i) {
    float value;
    std::memcpy(&value, layer.vertex_copy.data() + i * stride + offset, sizeof value);
    value = static_cast<float>(value + step);
    std::memcpy(layer.vertex_copy.data() + i * stride + offset, &value, sizeof value);
    low = std::fmin(low, value);
    high = std::fmax(high, value);
  }
  float shift = 0.0f;
  // All vertices lose the same whole number, which leaves a repeating texture looking the same:
  // 1.2 to 2.2 becomes 0.2 to 1.2, while 0.9 to 1.9 waits because its low end is not past 1.
  if (low > 1.0f) shift = std::trunc(low);
  else if (high < -1.0f) shift = std::trunc(high);
  // With no vertices low stays infinite, and an infinite shift is refused here.
  if (shift == 0.0f || !std::isfinite(shift)) return;
  for (std::int32_t i = 0; i < layer.vertex_count; ++i) {
    float value;
    std::memcpy(&value, layer.vertex_copy.data() + i * stride + offset, sizeof value);
    value -= shift;
    std::memcpy(layer.vertex_copy.data() + i * stride + offset, &value, sizeof value);
  }
}

void Scroll(CLayer& layer, const double t) {
  // The copy must hold every vertex, and the stride must be at least 28 bytes so that u and v both
  // lie inside it; otherwise the memcpy calls would run past the data.
  const bool has_vertices = (layer.flags & PlaneHasVertices) && layer.vertex_count > 0 &&
                            layer.vertex_copy.size() >= static_cast<std::size_t>(layer.vertex_count) *
                                                            static_cast<std::size_t>(layer.vertex_stride) &&
                            layer.vertex_stride >= static_cast<std::int32_t>(kTexCoordOffset + 8);
  if (has_vertices) {
    // The speed is in repeats per unit of t: 0.25 over t = 2 moves the texture by half a repeat.
    ScrollAxis(layer, kTexCoordOffset, static_cast<double>(layer.scroll_u) * t);
    ScrollAxis(layer, kTexCoordOffset + 4, static_cast<double>(layer.scroll_v) * t);
    layer.UpdateVertices(true);
  }
  // Scrolled coordinates fall between texels, so point filtering would make the motion jump.
  layer.texture_filter = D3DTEXF_LINEAR;
}

// True only when texels can land exactly on pixels: no tween movement, no scaling or rotation, and
// a whole-number pivot. A pivot of 400.5 is enough to choose linear filtering.
bool PixelExact(const CLayer& layer, const bool moved) {
  return !moved && display_scale() == 1.0f && layer.scale[0] == 1.0f && layer.scale[1] == 1.0f &&
         layer.rotation == 0.0f && layer.pivot[0] == std::trunc(layer.pivot[0]) &&
         layer.pivot[1] == std::trunc(layer.pivot[1]);
}

}  // namespace

// Returns 0 only when the tween pass reports its end, else 1. A rewind also skips shake, scroll
// and filter for this step.
int run_layer_items(CLayer& layer, const double dt) {
  StepPageAnimation(layer, dt);
  LayerTarget target(layer);
  bool moved = false;
  double t = dt;
  switch (run_tween_pass(layer.tweens, dt, target, &moved, &t)) {
    case TweenPass::kEnded: return 0;
    case TweenPass::kRewound: return 1;
    case TweenPass::kFinished: break;
  }
  float dx = 0.0f, dy = 0.0f;
  if (shake_step(layer.shake_x, layer.shake_y, layer.shake_timer, t, &dx, &dy)) {
    // Offsets are added to the rest point, not to the last position, so the shake cannot drift.
    layer.position[0] = layer.rest_x + dx;
    layer.position[1] = layer.rest_y + dy;
    layer.position[2] = 0.0f;
    layer.flags |= PlanePositionsChanged;
  }
  if (layer.scroll_u != 0.0f || layer.scroll_v != 0.0f) Scroll(layer, t);
  else layer.texture_filter = PixelExact(layer, moved) ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  return 1;
}

}  // namespace tovrane::script
