// The scene's object list: look-ups, removal, the hand-written stable sort and the per-frame step.
#include "script/scene/objects/object_list.h"

#include <algorithm>
#include <cfloat>
#include <iterator>
#include <vector>

#include "platform/kernel/strings.h"
#include "script/scene/objects/layer_commands.h"
#include "script/scene/objects/model_reactions.h"
#include "script/state/scene_state.h"
#include "tlib/sys/clock.h"

namespace tovrane::script {

namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

using ObjectList = std::list<SceneObject>;

bool SameName(const std::u16string& a, const std::u16string& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

template <typename Holds>
SceneObject* FindHolding(const std::u16string& name, Holds holds) {
  for (SceneObject& entry : scene_object_list())
    if (holds(entry) && SameName(entry.name, name)) return &entry;
  return nullptr;
}

// One entry's sort key beside its place in the list; the keys are sorted in a flat buffer and
// the list nodes are then spliced into that order, so the merge never walks list nodes.
struct SortKey {
  std::int32_t priority;
  bool layer;
  float x;
  ObjectList::iterator entry;
};

// The order of the list: smaller priority first; of two layers with one priority the greater
// x first. Not a strict weak order (a sprite between two layers), so only this merge uses it.
bool DrawnBefore(const SortKey& a, const SortKey& b) {
  if (a.priority != b.priority) return a.priority < b.priority;
  return a.layer && b.layer && a.x > b.x;
}

// Merges the neighbouring runs [from, middle) and [middle, to) of `in` into `out`: an entry of
// the right run goes first only when it is drawn before the left one, so equal entries keep
// their order.
void MergeRuns(const SortKey* in, SortKey* out, const std::size_t from, const std::size_t middle,
               const std::size_t to) {
  std::size_t left = from, right = middle, at = from;
  while (left < middle && right < to) out[at++] = DrawnBefore(in[right], in[left]) ? in[right++] : in[left++];
  while (left < middle) out[at++] = in[left++];
  while (right < to) out[at++] = in[right++];
}

// Bottom-up: runs of 1, 2, 4 ... entries merged pairwise, between two buffers.
void MergeSort(ObjectList& list) {
  const std::size_t count = list.size();
  if (count < 2) return;
  static std::vector<SortKey> keys, spare;  // kept between frames: no allocation per update
  keys.clear();
  for (auto entry = list.begin(); entry != list.end(); ++entry)
    keys.push_back({entry->priority, entry->layer != nullptr, entry->layer ? entry->layer->position[0] : 0.0f, entry});
  spare.resize(count);
  SortKey* in = keys.data();
  SortKey* out = spare.data();
  for (std::size_t width = 1; width < count; width *= 2) {
    for (std::size_t from = 0; from < count; from += 2 * width) {
      const std::size_t middle = std::min(from + width, count);
      MergeRuns(in, out, from, middle, std::min(from + 2 * width, count));
    }
    std::swap(in, out);
  }
  for (std::size_t i = 0; i < count; ++i) list.splice(list.end(), list, in[i].entry);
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
  if (entry.layer) {
    const auto layer_double = test::object_runner_doubles().layer;
    return layer_double ? layer_double(*entry.layer, dt) : run_layer_items(*entry.layer, dt);
  }
  if (entry.sprite) return run_sprite_items(*entry.sprite, dt);
  if (entry.model) return run_model_items(*entry.model, dt);
  return 1;
}

}  // namespace

void update_scene_objects(double dt) {
  if (scene_state().flags.EnableRealtimeScene == 1) {
    const double now = GetHighResolutionTime();
    dt = now - realtime_stamps().previous;
    realtime_stamps().previous = now;
  }
  sort_scene_objects();
  ObjectList& list = scene_object_list();
  for (auto entry = list.begin(); entry != list.end();)
    entry = RunEntry(*entry, dt) == 0 ? remove_scene_object(entry) : std::next(entry);
  const test::ObjectRunnerDoubles& doubles = test::object_runner_doubles();
  if (dt > DBL_MIN) (doubles.lip_sync_step ? doubles.lip_sync_step : lip_sync_step)(dt);
  (doubles.model_runtime_step ? doubles.model_runtime_step : model_runtime_step)(dt);
  if (live_capture_running()) live_capture_advance(dt);
}

std::u16string& current_object_name() {
  static std::u16string name;
  return name;
}

std::uint32_t& background_color() {
  static std::uint32_t colour = kOpaqueBlack;
  return colour;
}

RealtimeStamps& realtime_stamps() {
  static RealtimeStamps stamps;
  return stamps;
}

namespace test {
void ResetSceneObjects() {
  clear_objects(nullptr);
  live_capture() = {};
  current_object_name().clear();
  background_color() = kOpaqueBlack;
  realtime_stamps() = {};
  object_runner_doubles() = {};
}

ObjectRunnerDoubles& object_runner_doubles() {
  static ObjectRunnerDoubles doubles;
  return doubles;
}
}  // namespace test

}  // namespace tovrane::script
