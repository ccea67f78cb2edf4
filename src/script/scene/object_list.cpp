// The scene's object list: look-ups, removal, the hand-written stable sort and the per-frame step.
#include "script/scene/object_list.h"

#include <array>
#include <cfloat>
#include <iterator>

#include "platform/kernel/strings.h"
#include "script/scene/scene_state.h"
#include "tlib/sys/clock.h"

namespace tovrane::script {

namespace {

using ObjectList = std::list<SceneObject>;

bool SameName(const std::u16string& a, const std::u16string& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

template <typename Holds>
SceneObject* FindHolding(const std::u16string& name, Holds holds) {
  for (SceneObject& entry : scene_object_list())
    if (holds(entry) && SameName(entry.name, name)) return &entry;
  return nullptr;
}

// The order of the list: smaller priority first; of two layers with one priority the greater
// x first. Not a strict weak order (a sprite between two layers), so only this merge uses it.
bool DrawnBefore(const SceneObject& a, const SceneObject& b) {
  if (a.priority != b.priority) return a.priority < b.priority;
  return a.layer && b.layer && a.layer->position[0] > b.layer->position[0];
}

// Merges the sorted `right` into the sorted `left`: an entry of `right` goes first only when
// it is drawn before the entry of `left`, so equal entries keep their order.
void MergeRuns(ObjectList& left, ObjectList& right) {
  auto at = left.begin();
  while (at != left.end() && !right.empty()) {
    if (DrawnBefore(right.front(), *at))
      left.splice(at, right, right.begin());
    else
      ++at;
  }
  left.splice(left.end(), right);
}

// Bottom-up, as a binary counter: runs[i] holds a sorted run of 2^i entries, and a higher
// run always holds earlier entries than a lower one, so it is the left side of each merge.
void MergeSort(ObjectList& list) {
  if (list.size() < 2) return;
  std::array<ObjectList, 64> runs;
  std::size_t fill = 0;
  while (!list.empty()) {
    ObjectList carry;
    carry.splice(carry.begin(), list, list.begin());
    std::size_t level = 0;
    for (; level < fill && !runs[level].empty(); ++level) {
      MergeRuns(runs[level], carry);
      carry.swap(runs[level]);
    }
    carry.swap(runs[level]);
    if (level == fill) ++fill;
  }
  for (std::size_t level = 1; level < fill; ++level) MergeRuns(runs[level], runs[level - 1]);
  list.swap(runs[fill - 1]);
}

}  // namespace

SceneObject* find_object(const std::u16string& text) {
  for (SceneObject& entry : scene_object_list())
    if (_wcsnicmp(entry.name.c_str(), text.c_str(), text.size()) == 0) return &entry;
  return nullptr;
}

SceneObject* find_object_by_layer(const CLayer* const layer) {
  if (!layer) return nullptr;
  for (SceneObject& entry : scene_object_list())
    if (entry.layer == layer) return &entry;
  return nullptr;
}

SceneObject* find_layer(const std::u16string& name) {
  return FindHolding(name, [](const SceneObject& entry) { return entry.layer != nullptr; });
}

SceneObject* find_sprite(const std::u16string& name) {
  return FindHolding(name, [](const SceneObject& entry) { return entry.sprite != nullptr; });
}

SceneObject* find_l2d_model(const std::u16string& name) {
  return FindHolding(name, [](const SceneObject& entry) { return entry.model != nullptr; });
}

ObjectList::iterator remove_scene_object(const ObjectList::iterator entry) {
  scene_model_entry_release(*entry);  // layer reference, sprite, effect, rule texture; model forgotten
  return scene_object_list().erase(entry);
}

void clear_objects(const std::u16string* const pattern) {
  ObjectList& list = scene_object_list();
  const bool all_but = pattern && !pattern->empty() && pattern->front() == u'*';
  const std::u16string kept = all_but ? pattern->substr(1) : std::u16string();
  for (auto entry = list.begin(); entry != list.end();) {
    bool remove = !pattern || SameName(entry->name, *pattern);
    if (!remove && all_but) remove = !SameName(entry->name, kept);
    entry = remove ? remove_scene_object(entry) : std::next(entry);
  }
}

void sort_scene_objects() { MergeSort(scene_object_list()); }

namespace {

// An entry's runner; 1 for an entry that holds nothing.
int RunEntry(SceneObject& entry, const double dt) {
  const SceneObjectRunners& run = scene_object_runners();
  if (entry.layer) return run.layer(*entry.layer, dt);
  if (entry.sprite) return run.sprite(*entry.sprite, dt);
  if (entry.model) return run.model(*entry.model, dt);
  return 1;
}

}  // namespace

void update_scene_objects(double dt) {
  StorySceneState& scene = scene_state();
  if (scene.flags.EnableRealtimeScene == 1) {
    const double now = GetHighResolutionTime();
    dt = now - scene.realtime_previous;
    scene.realtime_previous = now;
  }
  sort_scene_objects();
  ObjectList& list = scene_object_list();
  for (auto entry = list.begin(); entry != list.end();)
    entry = RunEntry(*entry, dt) == 0 ? remove_scene_object(entry) : std::next(entry);
  const SceneObjectRunners& run = scene_object_runners();
  if (dt > DBL_MIN) run.lip_sync_step(dt);
  run.model_runtime_step(dt);
  if (run.live_capture_running()) run.live_capture_advance(dt);
}

SceneObjectRunners& scene_object_runners() {
  static SceneObjectRunners runners{run_layer_items,    run_sprite_items,     run_model_items,     lip_sync_step,
                                    model_runtime_step, live_capture_running, live_capture_advance};
  return runners;
}

std::u16string& current_object_name() { return scene_state().current_object_name; }
std::uint32_t& background_color() { return scene_state().background_color; }

namespace test {
void ResetSceneObjects() {
  clear_objects(nullptr);
  scene_object_runners() = {run_layer_items,    run_sprite_items,     run_model_items,     lip_sync_step,
                            model_runtime_step, live_capture_running, live_capture_advance};
}
}  // namespace test

}  // namespace tovrane::script
