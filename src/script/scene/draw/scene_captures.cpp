// The scene drawn and captured into a layer: `_capture` and the cross-fade.
#include "script/scene/draw/scene_captures.h"

#include <vector>

#include "script/scene/draw/scene_draw.h"
#include "script/scene/objects/layer_commands.h"
#include "script/scene/objects/layer_creators.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/tween_item.h"
#include "script/scene/objects/tween_runner.h"

namespace tovrane::script {

namespace {
constexpr std::int32_t kFadePriority = 199;  // over every picture of the scene
}  // namespace

void capture_command(const std::u16string& name, const std::u16string& source, const std::int32_t priority,
                     const float scale, const double interval) {
  scene_capture(scale);
  // Empty names are passed as null. Only a negative priority becomes 1; a priority of 0 is kept.
  create_capture_layer(name.empty() ? nullptr : &name, source.empty() ? nullptr : &source, scale,
                       priority < 0 ? 1 : priority);
  const std::u16string object_name = name.empty() ? u"BG" : name;
  current_object_name() = object_name;
  // An interval of 0 or less leaves the state set by an earlier live capture as it is.
  if (interval > 0.0) live_capture() = {true, object_name, interval, 0.0};
}

int cross_fade(const double duration) {
  // Callers change the scene after this call, not before, since the layer has to hold the old
  // picture.
  scene_capture(1.0f);
  const std::u16string name = u"FADE";
  if (create_capture_layer(&name, nullptr, 1.0f, 0) != S_OK) return 0;
  SceneObject* const entry = find_layer(name);
  if (!entry || !entry->layer) return 0;
  // Takes effect when scene_capture next sorts the list; the stage table's priorities end at 120,
  // well below this.
  entry->priority = kFadePriority;
  std::vector<TweenItem> items;
  items.push_back(tween_make_int(TWEEN_ALPHA, 0, duration));
  // Queued behind the fade, so the layer goes once its alpha has reached 0.
  items.push_back(tween_make_int(TWEEN_END, 0, 0.0));
  attach_tween_items(*entry->layer, items, 0);
  return 1;
}

}  // namespace tovrane::script
