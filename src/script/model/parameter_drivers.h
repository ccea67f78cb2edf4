// The two drivers that give an idle character life: the eye blink closes and opens the eyes at
// random intervals, scaled by the values the eyes rested at; the breathing moves head, body and
// breath parameters along sine waves and fades its breath parameter in after each motion.
#pragma once

#include <cstdint>
#include <vector>

#include "script/model/runtime/ids.h"
#include "script/model/runtime/model.h"
#include "script/model/runtime/user_model.h"

namespace tovrane::script {

class ModelSettingJsonEx;

class EyeBlinkEx final : public charmodel::ParameterDriver {
 public:
  enum State : std::int32_t { kFirst = 0, kInterval = 1, kClosing = 2, kClosed = 3, kOpening = 4 };

  // Takes the settings' "EyeBlink" ids (none without settings).
  explicit EyeBlinkEx(const ModelSettingJsonEx* settings);

  // One weight per id: the model's current value of that parameter.
  void Capture(const charmodel::Model& model);
  // One step of the blink; the eye parameters are replaced by the blink value x their weights.
  void Update(charmodel::Model& model, float dt);

  std::int32_t state = kFirst;
  std::vector<const charmodel::Id*> ids;
  float next_blink_time = 0.0f;
  float state_start_time = 0.0f;
  float blinking_interval = 4.0f;
  float closing_time = 0.1f;
  float closed_time = 0.05f;
  float opening_time = 0.15f;
  float user_time = 0.0f;
  std::vector<float> weights;
  bool switched_on = true;

 private:
  void DrawNextBlink(float t);
};

class BreathEx final : public charmodel::ParameterDriver {
 public:
  struct Entry {
    const charmodel::Id* id = nullptr;
    float offset = 0.0f, peak = 0.0f, cycle = 1.0f, weight = 0.0f;
  };

  BreathEx();
  // One step: every entry adds offset + peak x sin(phase / cycle) with its weight.
  void Update(charmodel::Model& model, float dt);
  // Fading the breath parameter in over `duration` seconds up to `weight` (on), or holding it
  // out while a motion plays (off).
  void SetFade(bool on, float weight, float duration);

  std::vector<Entry> entries;
  float current_time = 0.0f;
  const charmodel::Id* special_id;
  bool fade_on = false;
  float target_weight = 1.0f;
  float fade_duration = 0.0f;
  float elapsed_fade_time = 0.0f;
};

}  // namespace tovrane::script
