// What every playable motion shares: its fade times, the effect ids its model curves reach,
// the handler called when it ends, and how it puts its values on a model at a time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "script/model/runtime/ids.h"
#include "script/model/runtime/model.h"

namespace tovrane::charmodel {

class MotionBase {
 public:
  virtual ~MotionBase() = default;

  float fade_in_time() const { return fade_in_time_; }
  float fade_out_time() const { return fade_out_time_; }
  void set_fade_in_time(float seconds) { fade_in_time_ = seconds; }
  void set_fade_out_time(float seconds) { fade_out_time_ = seconds; }

  // The parameters the "EyeBlink" and "LipSync" model curves reach.
  void set_effect_ids(std::vector<const Id*> eye_blink, std::vector<const Id*> lip_sync) {
    eye_blink_ids_ = std::move(eye_blink);
    lip_sync_ids_ = std::move(lip_sync);
  }
  const std::vector<const Id*>& eye_blink_ids() const { return eye_blink_ids_; }
  const std::vector<const Id*>& lip_sync_ids() const { return lip_sync_ids_; }

  // Called once when the motion manager lets the motion go; none by default.
  using FinishedHandler = std::function<void(MotionBase&)>;
  void set_finished_handler(FinishedHandler handler) { finished_handler_ = std::move(handler); }
  const FinishedHandler& finished_handler() const { return finished_handler_; }

  // Seconds; negative for a motion that never ends by itself.
  virtual float duration() const = 0;
  // Whether motion time wraps at the duration (and so never ends by itself).
  virtual bool loops() const { return false; }
  // Puts the values at motion time `time` on the model with `weight`.
  virtual void apply(Model& model, float time, float weight) const = 0;
  // The texts of the events after `from` up to and including `to` (motion times, from < to).
  virtual void collect_events(float /*from*/, float /*to*/, std::vector<std::string>& /*texts*/) const {}

  // 0.5 - 0.5 cos(pi x min(1, elapsed / time)); 1 for a time of 0 or less.
  static float fade_weight(float elapsed, float time);

 protected:
  MotionBase(float fade_in, float fade_out) : fade_in_time_(fade_in), fade_out_time_(fade_out) {}

 private:
  float fade_in_time_;
  float fade_out_time_;
  std::vector<const Id*> eye_blink_ids_, lip_sync_ids_;
  FinishedHandler finished_handler_;
};

}  // namespace tovrane::charmodel
