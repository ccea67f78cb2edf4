// The tween items' list operations and the pass every object class shares: attaching a list,
// the item pass with blocking items and the rewind, and the shake step. The per-class runners
// (`run_layer_items`, `run_sprite_items`, `run_model_items`, object_list.h) build on these.
#pragma once

#include <cstdint>
#include <vector>

#include "script/scene/objects/scene_objects.h"
#include "tlib/rounding.h"

namespace tovrane::script {

// The item types.
enum TweenType : std::int32_t {
  TWEEN_PIVOT = 1,
  TWEEN_MOVE = 2,
  TWEEN_MOVE_BY = 3,
  TWEEN_ALPHA = 4,
  TWEEN_SCALE = 5,
  TWEEN_ROTATE = 6,
  TWEEN_SHAKE = 8,
  TWEEN_DRAW_MODE = 9,
  TWEEN_END = 10,
  TWEEN_MOTION = 11,
  TWEEN_REWIND = 12,
  TWEEN_PRIORITY = 13,
  TWEEN_SCROLL = 14,
  TWEEN_SOUND = 15,
  TWEEN_COLOR = 16,
  TWEEN_LABEL = 17,
  TWEEN_VOICE = 18,
};

// Mode 0 replaces `items` with `pending`, 1 puts them first, 2 last; other modes drop them.
// `pending` is always left empty.
void attach_tween_items(std::vector<TweenItem>& items, std::vector<TweenItem>& pending, int mode);
// The same for an object; layers and models then note whether any item moves them.
void attach_tween_items(CLayer& layer, std::vector<TweenItem>& pending, int mode);
void attach_tween_items(CSprite& sprite, std::vector<TweenItem>& pending, int mode);
void attach_tween_items(CL2DModel& model, std::vector<TweenItem>& pending, int mode);

// One class's part of the pass: the start capture of an item and its effect at progress p.
class TweenTarget {
 public:
  virtual ~TweenTarget() = default;
  virtual void capture(TweenItem& item) = 0;
  virtual void apply(const TweenItem& item, float p) = 0;
};

enum class TweenPass { kFinished, kRewound, kEnded };
// Runs the items over `dt` in list order; `moved` tells whether a timed move, scale or
// rotation was applied, `t_left` the time the pass ended with (what a blocking item that
// finished left over). The list is emptied when no item stays active.
TweenPass run_tween_pass(std::vector<TweenItem>& items, double dt, TweenTarget& target, bool* moved,
                         double* t_left);

// The shake step: the clock gathers t; with an amplitude and 1/60 s gathered the offset from
// the base position is drawn. True when an offset was drawn (`offset_x`, `offset_y`).
bool shake_step(float shake_x, float shake_y, double& clock, double t, float* offset_x, float* offset_y);


// Tweened: start + (target - start) x p; a finished item lands on its target exactly (the sum
// can miss it by rounding, or stay NaN from a NaN start, and a shake would never stop).
inline float tween_value(const float start, const float target, const float p) {
  return p >= 1.0f ? target : start + (target - start) * p;
}

// Each of the four channels of an ARGB colour tweened separately (integer truncation).
std::uint32_t tween_color(std::uint32_t start, std::uint32_t target, float p);
// start + int((target - start) x p), kept in range.
std::int32_t tween_int(std::int32_t start, std::int32_t target, float p);

// The display scale (back-buffer pixels per logical pixel); 1 without a device.
float display_scale();

// The actions every class shares: the one-shot sound of type 15 and the voice of type 18.
void play_item_sound(const TweenItem& item);
void play_item_voice(const TweenItem& item);
// Type 13 through the entry named `name` (sprites and models) or holding `layer`.
void set_item_priority(const TweenItem& item, const std::u16string& name);

}  // namespace tovrane::script
