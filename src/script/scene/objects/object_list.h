// The scene's object list as a whole: look-ups by name, removal, the order by priority, the
// per-frame step of every object, and the runners the step calls (filled by the object kinds).
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "script/scene/objects/scene_objects.h"

namespace tovrane::script {

// The first entry (list order) whose name begins with `text`, compared without case over the
// length of `text`; an empty text matches the first entry. Null when none.
SceneObject* find_object(const std::u16string& text);
// The entry holding `layer`, or null.
SceneObject* find_object_by_layer(const CLayer* layer);
// Among the entries holding a layer (a sprite, a model): the first whose name equals `name`
// without case.
SceneObject* find_layer(const std::u16string& name);
SceneObject* find_sprite(const std::u16string& name);
SceneObject* find_l2d_model(const std::u16string& name);

// Removes entries by pattern: null removes every entry; otherwise an entry whose name equals
// the pattern (no case) goes, and a pattern "*rest" removes every entry not named "rest".
void clear_objects(const std::u16string* pattern);
// Removes one entry (layer reference released, sprite destroyed, model forgotten, effect and
// rule texture released); the entry after it.
std::list<SceneObject>::iterator remove_scene_object(std::list<SceneObject>::iterator entry);

// A stable merge sort by priority (smaller first); two layers of one priority put the greater
// x first. Runs at the start of every update and every scene draw.
void sort_scene_objects();

// The per-frame step of every object: real time under flag 21, the sort, each entry's
// runner (an answer of 0 removes the entry), then the lip sync, the model runtime and the
// live capture's clock.
void update_scene_objects(double dt);

// The runners of the object kinds (object_runners.cpp). A runner answers 0 when its object
// reached an end item; it never adds or removes list entries itself (the step removes the entry
// for it).
int run_layer_items(CLayer& layer, double dt);
int run_sprite_items(CSprite& sprite, double dt);
int run_model_items(CL2DModel& model, double dt);
void model_runtime_step(double dt);
bool live_capture_running();
void live_capture_advance(double dt);

// The name the last scene command addressed (an empty name in a command means this one) and the
// colour the scene draw clears to.
std::u16string& current_object_name();
std::uint32_t& background_color();
// The real-time layer stamps (seconds of the high-resolution clock): the previous update's reading
// and the start of the real-time run (flag 21 sets both).
struct RealtimeStamps {
  double previous = 0.0;
  double start = 0.0;
};
RealtimeStamps& realtime_stamps();

namespace test {
// Removes every entry, puts the name, colour and stamps back and empties the doubles.
void ResetSceneObjects();
// Test doubles of the step's calls; empty entries mean the real ones.
struct ObjectRunnerDoubles {
  int (*layer)(CLayer& layer, double dt) = nullptr;
  void (*lip_sync_step)(double dt) = nullptr;
  void (*model_runtime_step)(double dt) = nullptr;
};
ObjectRunnerDoubles& object_runner_doubles();
}  // namespace test

}  // namespace tovrane::script
