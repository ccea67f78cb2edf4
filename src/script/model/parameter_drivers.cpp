// The eye-blink and breathing steps.
#include "script/model/parameter_drivers.h"

#include <algorithm>
#include <cmath>

#include "script/model/model_setting_json.h"
#include "tlib/sys/random.h"

namespace tovrane::script {

// The ids keep the order of the settings' list. The state stays kFirst, so the first Update draws
// a blink time before any blink can start.
EyeBlinkEx::EyeBlinkEx(const ModelSettingJsonEx* settings) {
  if (!settings) return;
  for (int i = 0; i < settings->GetEyeBlinkParameterCount(); ++i) ids.push_back(settings->GetEyeBlinkParameterId(i));
}

// Weight i belongs to ids[i], so the two lists must keep the same order. Update writes value x
// weight back to the same parameters, so a capture taken in the middle of a blink would keep
// half-closed eyes as the rest value.
void EyeBlinkEx::Capture(const charmodel::Model& model) {
  weights.resize(ids.size(), 0.0f);
  for (std::size_t i = 0; i < ids.size(); ++i) weights[i] = model.parameter_value(ids[i]);
}

void EyeBlinkEx::DrawNextBlink(float t) {
  const float r = static_cast<float>(crt_rand()) / static_cast<float>(CRT_RAND_MAX);
  // With the default interval of 4 the wait runs from 0 to 7 seconds: r = 0.5 gives t + 3.5.
  next_blink_time = t + (2.0f * blinking_interval - 1.0f) * r;
}

void EyeBlinkEx::Update(charmodel::Model& model, float dt) {
  if (!switched_on) return;
  // The clock stands still while the blink is switched off, so a blink cut short goes on from the
  // same point.
  user_time += dt;
  const float t = user_time;
  float value = 1.0f;
  switch (state) {
    case kInterval:
      if (t > next_blink_time) {
        state = kClosing;
        state_start_time = t;
      }
      break;
    case kClosing: {
      float f = (t - state_start_time) / closing_time;
      if (f >= 1.0f) {
        f = 1.0f;
        state = kClosed;
        state_start_time = t;
      }
      // 0.05 s into a closing time of 0.1 gives f = 0.5 and half-open eyes.
      value = 1.0f - f;
      break;
    }
    case kClosed:
      if ((t - state_start_time) / closed_time >= 1.0f) {
        state = kOpening;
        state_start_time = t;
      }
      value = 0.0f;
      break;
    case kOpening: {
      float f = (t - state_start_time) / opening_time;
      if (f >= 1.0f) {
        f = 1.0f;
        state = kInterval;
        DrawNextBlink(t);
      }
      value = f;
      break;
    }
    // kFirst lands here: the eyes stay open for this step and the first wait begins.
    default:
      state = kInterval;
      DrawNextBlink(t);
      break;
  }
  // An id without a captured weight takes the plain blink value, as if its weight were 1.
  for (std::size_t i = 0; i < ids.size(); ++i)
    model.set_parameter(ids[i], i < weights.size() ? value * weights[i] : value, 1.0f);
}

BreathEx::BreathEx() : special_id(charmodel::get_id("ParamBreath")) {}

void BreathEx::SetFade(bool on, float weight, float duration) {
  fade_on = on;
  target_weight = weight;
  fade_duration = duration;
  // Each call starts the fade again from zero, even when it was already on.
  elapsed_fade_time = 0.0f;
}

void BreathEx::Update(charmodel::Model& model, float dt) {
  current_time += dt;
  float w = 0.0f;
  if (fade_on) {
    // The clamp holds the ramp at its end: a duration of 2 and a target of 0.8 give 0.2 after 0.5
    // s and stay at 0.8 from 2 s on. A duration of 0 takes the target at once.
    elapsed_fade_time = std::min(fade_duration, elapsed_fade_time + dt);
    w = fade_duration > 0.0f ? elapsed_fade_time / fade_duration * target_weight : target_weight;
  }
  // Dividing this phase by an entry's cycle makes the cycle a period in seconds: a cycle of 4
  // repeats about every 4 s.
  const float phase = current_time * 2.0f * 3.14159f;
  for (const Entry& entry : entries) {
    float weight = entry.weight * target_weight;
    // Ids are compared as pointers. Only this entry follows the fade; the others keep moving while
    // it is off, scaled by the target weight.
    if (entry.id == special_id) {
      if (!fade_on) continue;
      weight = w * entry.weight;
    }
    model.add_parameter(entry.id, entry.offset + entry.peak * std::sin(phase / entry.cycle), weight);
  }
}

}  // namespace tovrane::script
