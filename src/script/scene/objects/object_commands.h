// The scene commands that give objects timed changes and make or dress them: `_effect` (tween
// items gathered in a pending list, then attached to an object), `_trans` (a rule transition),
// `_l2d_layer` (a character model shown as a layer) and `_l2d_touch` (a model's click reaction).
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/scene/objects/tween_item.h"

namespace tovrane::script {

// The items `_effect` gathered for the next attach.
std::vector<TweenItem>& pending_tween_items();

// The numbers of `_effect` as the script gave them (the colour parts already truncated).
struct EffectRequest {
  std::int32_t kind = 0;
  double x = 0.0, y = 0.0;
  std::int32_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;
  std::u16string text;
  double duration = 0.0;
  std::int32_t easing = 0;
};
// Kind 0 attaches the pending list to the first object whose name begins with the text (an
// object whose items reach an end item at once is removed) and always empties the list; any
// other kind appends one item. A duration or easing of 1000 means none; without advanced
// effects every item is instant.
void effect_command(const EffectRequest& request);

// `_trans`: the rule texture "trans\<rule>" and the smoothness for the named object; the
// transition effect only where the device runs pixel shaders 2.0 and the shader switches are on.
void trans_command(const std::u16string& name, const std::u16string& rule, double smoothness);

// What `_l2d_layer` asks the model creator for: the model's path, the object name and priority.
struct ModelLayerRequest {
  std::u16string path;
  std::u16string name;
  std::int32_t priority = 0;
};
ModelLayerRequest model_layer_request(const std::u16string& model, const std::u16string& name,
                                      std::int32_t priority);
// `_l2d_layer`: a character model as a layer ("#" copies a model; "#" alone copies "BG").
void l2d_layer_command(const std::u16string& model, const std::u16string& name, std::int32_t priority);

// `_l2d_touch`: a click reaction for the model (texts cut to their fields: 31, 31 and 63).
void l2d_touch_command(const std::string& hit_area, const std::string& motion_group, const std::u16string& voices,
                       const std::u16string& name);

namespace test {
// The pending list emptied.
void ResetObjectCommands();
}  // namespace test

}  // namespace tovrane::script
