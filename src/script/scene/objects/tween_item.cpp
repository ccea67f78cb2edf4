// Tween items: construction (which queues their time on the scene) and their eased progress.
#include "script/scene/objects/tween_item.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "script/state/scene_state.h"

namespace tovrane::script {

// Builds timed changes and turns elapsed seconds into eased progress. Construction stores the
// duration's magnitude, resets the progress and adds to the scene's shared `wait_total`; copying
// an item does not count its time again. After a reset, one call of `tween_progress` starts the
// item and later calls move it on.
TweenItem::TweenItem(const std::int32_t type_, const TweenOperand a_, const float b_, const double duration_,
                     std::u16string text_)
    : type(type_), a(a_), b(b_), text(std::move(text_)) {
  if (duration_ > 0.0) flags |= kTweenBlocking;
  duration = std::fabs(duration_);
  tween_progress(*this, -1.0);
  scene_state().wait_total += duration;
}

TweenItem tween_make_float(const std::int32_t target, const std::int32_t ease, const double duration, const float from,
                           const float to) {
  TweenItem item(target, TweenOperand::of_float(from), to, duration, {});
  item.easing = ease;
  return item;
}

TweenItem tween_make_int(const std::int32_t target, const std::int32_t value, const double duration) {
  return TweenItem(target, TweenOperand::of_int(value), 0.0f, duration, {});
}

float tween_progress(TweenItem& item, const double t) {
  if (item.duration == 0.0 || scene_state().flags.MsgSkipFlag == 1) return 1.0f;
  if (t < 0.0) {
    item.started = 0;
    item.elapsed = 0.0;
    return 0.0f;
  }
  item.elapsed += t;
  // The first advance reports 0 so that the runner can capture start values, yet its `t` already
  // counts in `elapsed`.
  if (!item.started) {
    item.started = 1;
    return 0.0f;
  }
  if (item.elapsed >= item.duration) return 1.0f;
  const float x = std::min(1.0f, static_cast<float>(item.elapsed / item.duration));
  if (item.easing == 0) return x;
  // At half time, easing 1 gives e = 0.5 and progress 1/3, a slow start; easing -1 gives e = 2 and
  // 2/3, a fast one. Easing 0 has to return earlier, since e = 1 would divide by zero.
  const float e = item.easing < 0 ? 1.0f - static_cast<float>(item.easing) : 1.0f / static_cast<float>(item.easing + 1);
  return 1.0f - (e / ((e - 1.0f) * x + 1.0f) - 1.0f) / (e - 1.0f);
}

}  // namespace tovrane::script
