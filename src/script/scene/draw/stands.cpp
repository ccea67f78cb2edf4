// Standing pictures and models: the stage table, the search for the stand a name addresses or
// replaces, and the placement with its fades.
#include "script/scene/draw/stands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "script/scene/draw/scene_captures.h"
#include "script/scene/objects/layer_creators.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/tween_runner.h"
#include "script/state/scene_state.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"

namespace tovrane::script {

namespace {

constexpr int kPictureFileKind = 17;
constexpr int kModelFileKind = 16;
constexpr double kMovedFadeLimit = 0.3;
constexpr double kDefaultFade = 0.3;

// Position as fractions of the visual area, then scale and priority. Entry 3 in an area of 1280 by
// 720 at the origin lands at 640, 324. Larger scales carry higher priorities, so nearer stands
// cover farther ones, and no two usable positions share a priority.
constexpr std::array<StagePosition, 11> kStage{{{0.0f, 0.0f, 0.0f, 0},
                                                 {0.0f, 0.0f, 0.0f, 0},
                                                 {0.5f, 0.54f, 1.2f, 120},
                                                 {0.5f, 0.45f, 0.8f, 110},
                                                 {0.25f, 0.45f, 0.8f, 108},
                                                 {0.75f, 0.45f, 0.8f, 109},
                                                 {0.5f, 0.5f, 0.6f, 100},
                                                 {0.2f, 0.5f, 0.6f, 98},
                                                 {0.8f, 0.5f, 0.6f, 99},
                                                 {0.2f, 0.45f, 0.8f, 106},
                                                 {0.8f, 0.45f, 0.8f, 107}}};

RECT VisualArea() {
  const D3DApplication* const app = GetD3DApplication();
  return app ? app->view_rect : RECT{0, 0, 1280, 720};
}

// FindStand passes over objects without this prefix; Occupant does not ask for it.
bool IsStandName(const std::u16string& name) {
  return name.size() >= 2 && (name[0] == u's' || name[0] == u'S') && name[1] == u'_';
}

// Letters of the Latin alphabet, and every character beyond ASCII (the names of other scripts).
bool IsLetter(const char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0x80; }
bool IsAsciiDigit(const char16_t c) { return c >= u'0' && c <= u'9'; }

// What the placement needs of a stand, a picture or a model alike.
struct StandPlace {
  // A picture's scale here already includes display_scale(), a model's does not, so a place is
  // only handed on between stands of the same class.
  float x = 0.0f, y = 0.0f, scale_x = 1.0f, scale_y = 1.0f;
  std::int32_t priority = 0;
  std::int32_t stage = 0;
};

// The operations on one class of stand objects.
struct PictureStands {
  static constexpr std::int32_t kKind = OBJECT_KIND_STAND;
  // Tests the pointer and not the entry's kind, so any object with a layer passes.
  static bool holds(const SceneObject& e) { return e.layer != nullptr; }
  static std::int32_t& stage(SceneObject& e) { return e.layer->stage; }
  static std::vector<TweenItem>& tweens(SceneObject& e) { return e.layer->tweens; }
  static void reset_items(SceneObject& e) { run_layer_items(*e.layer, -1.0); }
  static void attach(SceneObject& e, std::vector<TweenItem>& items) { attach_tween_items(*e.layer, items, 0); }
  static float table_scale(const StagePosition& p) { return p.scale * display_scale(); }
  static StandPlace place_of(const SceneObject& e) {
    return {e.layer->position[0], e.layer->position[1], e.layer->scale[0], e.layer->scale[1], e.priority,
            e.layer->stage};
  }
  // MoveStand's scale item carries the bare table scale; the display scale goes in here instead.
  static void moved(SceneObject& e) { e.layer->base_scale = display_scale(); }
};

// Offers the same static members as PictureStands, so the templates below work on either. Position
// and scale come from the model's pose, and no display scale is applied.
struct ModelStands {
  static constexpr std::int32_t kKind = OBJECT_KIND_L2D_STAND;
  static bool holds(const SceneObject& e) { return e.model != nullptr; }
  static std::int32_t& stage(SceneObject& e) { return e.model->stage; }
  static std::vector<TweenItem>& tweens(SceneObject& e) { return e.model->tweens; }
  static void reset_items(SceneObject& e) { run_model_items(*e.model, -1.0); }
  static void attach(SceneObject& e, std::vector<TweenItem>& items) { attach_tween_items(*e.model, items, 0); }
  static float table_scale(const StagePosition& p) { return p.scale; }
  static StandPlace place_of(const SceneObject& e) {
    const ModelPose pose = e.model->pose();
    return {pose.x, pose.y, pose.scale_x, pose.scale_y, e.priority, e.model->stage};
  }
  static void moved(SceneObject&) {}
};

// Moves an addressed stand to another stage position: its items start over, then it glides
// there (not blocking), scales to the position's scale and repeats its last fade.
template <typename Stands>
void MoveStand(SceneObject& stand, const std::int32_t index, const double t, const std::int32_t easing) {
  std::vector<TweenItem>& own = Stands::tweens(stand);
  const TweenItem* last_fade = nullptr;
  for (const TweenItem& item : own)
    if (item.type == TWEEN_ALPHA) last_fade = &item;
  // Copied out before the reset below, which works on the same item list and could leave last_fade
  // dangling. -1 means there was no fade to repeat.
  const std::int32_t fade_alpha = last_fade ? last_fade->a.as_int() : -1;
  if (!own.empty()) Stands::reset_items(stand);
  const StagePosition& p = stage_position(index);
  const RECT area = VisualArea();
  const float x = static_cast<float>(area.left) + static_cast<float>(area.right - area.left) * p.x;
  const float y = static_cast<float>(area.top) + static_cast<float>(area.bottom - area.top) * p.y;
  std::vector<TweenItem> items;
  // The negated time marks the glide as not blocking, so the scale item behind it need not wait
  // for it.
  items.push_back(tween_make_float(TWEEN_MOVE, easing, -t, x, y));
  items.push_back(tween_make_float(TWEEN_SCALE, easing, t, p.scale, p.scale));
  if (fade_alpha >= 0) items.push_back(tween_make_int(TWEEN_ALPHA, fade_alpha, std::min(t, kMovedFadeLimit)));
  Stands::attach(stand, items);
  Stands::moved(stand);
  // Recorded at once, while the glide is still to run: Occupant already finds the stand at its new
  // position, and the same command given again does not restart the move.
  Stands::stage(stand) = index;
  stand.priority = p.priority;
}

// The result of the search: the stand the name addresses (it has been moved, nothing more to
// do) or the stand a new one replaces.
struct Search {
  SceneObject* addressed = nullptr;
  SceneObject* taken = nullptr;
};

// Walks the list in order, and the first entry that passes either test decides. A full match of
// the requested name addresses the stand; a partial match can only mark it for replacement, and
// only when no position was given.
template <typename Stands>
Search FindStand(const std::u16string& object_name, const std::int32_t index, const double t,
                 const std::int32_t easing) {
  // Without this an empty name would count as fully matched and address the first stand in the
  // list.
  if (object_name.empty()) return {};
  for (SceneObject& entry : scene_object_list()) {
    if (!Stands::holds(entry) || !IsStandName(entry.name)) continue;
    const auto [mine, theirs] = std::mismatch(object_name.begin(), object_name.end(), entry.name.begin(),
                                              entry.name.end());
    const auto matched = static_cast<std::size_t>(mine - object_name.begin());
    // The entry's name may be longer: "s_mia" addresses a stand called "s_mia01".
    if (matched == object_name.size()) {
      if (index != kStageAutomatic && index != Stands::stage(entry)) MoveStand<Stands>(entry, index, t, easing);
      return {&entry, nullptr};
    }
    // Takes two names as variants of one stand when they part at a non-letter or just after a
    // digit. "s_mia02" against "s_mia01" parts at '2' and replaces it; "s_mia1b" against "s_mia1a"
    // parts after '1' and does too; "s_mia" against "s_mio" parts between letters and does not.
    // The index stays in range because a full match has already returned.
    if (index == kStageAutomatic && matched > 0 &&
        (!IsLetter(object_name[matched]) || IsAsciiDigit(object_name[matched - 1])))
      return {nullptr, &entry};
  }
  return {};
}

// The stand standing at the position (stage positions begin at 2).
template <typename Stands>
SceneObject* Occupant(const std::int32_t index) {
  if (index < 2) return nullptr;
  for (SceneObject& entry : scene_object_list())
    if (Stands::holds(entry) && Stands::stage(entry) == index) return &entry;
  return nullptr;
}

// The file's pattern: the side-neutral one when it exists, else the one for the side of the
// screen the stand stands on.
std::u16string SidedPattern(const std::u16string& pattern, const int kind, const float x) {
  // Only the neutral file is looked up. A missing sided file shows later, when the layer or model
  // cannot be created.
  const LPCWSTR path = CreateFileName(ResourceFileNames, kind, pattern.c_str());
  FileInfo info{};
  DWORD in_archive = 0;
  if (path && *path && FindFileInfo(path, &info, &in_archive)) return pattern;
  const RECT area = VisualArea();
  return pattern + (x < static_cast<float>((area.right - area.left) / 2) ? u"l" : u"r");
}

// Searches by name first, then by position, settles the new stand's place, sends the old one away
// and only then creates the new one. An addressed stand is returned without loading anything. Null
// means that creation failed or that the name was empty, which only clears the position.
template <typename Stands>
SceneObject* PlaceStand(std::u16string pattern, const int file_kind, std::int32_t index, double t,
                        const std::int32_t easing, const std::u16string& object_name) {
  // Also covers direct callers of place_stand and place_l2d_stand, whose times have not passed
  // through stand_fade_seconds.
  if (!Settings().AdvEffectEnable) t = 0.0;
  const Search search = FindStand<Stands>(object_name, index, t, easing);
  if (search.addressed) return search.addressed;
  SceneObject* taken = search.taken;
  if (!taken) {
    // With no position and no variant to replace, the stand goes to the middle, position 3, and
    // replaces whatever stands there.
    if (index == kStageAutomatic) index = 3;
    taken = Occupant<Stands>(index);
  }
  StandPlace place;
  if (!taken || index != kStageAutomatic) {
    const StagePosition& p = stage_position(index);
    const RECT area = VisualArea();
    place.x = static_cast<float>(area.left) + static_cast<float>(area.right - area.left) * p.x;
    place.y = static_cast<float>(area.top) + static_cast<float>(area.bottom - area.top) * p.y;
    place.scale_x = place.scale_y = Stands::table_scale(p);
    place.priority = p.priority;
    place.stage = index;
  } else {
    // Reached only for a variant found by name with an automatic position: the new stand inherits
    // what the old one holds at this moment, even if it has been moved off its table position.
    place = Stands::place_of(*taken);
  }
  std::vector<TweenItem> fade_in;
  if (taken) {
    // A copy, because clear_objects receives the name by pointer while removing the object that
    // owns the original.
    const std::u16string old_name = taken->name;
    if (!object_name.empty()) {
      // The capture must come before the removal, or the old stand would be missing from the
      // fading picture. The new stand is drawn beneath that picture, so it gets no fade-in of its
      // own.
      cross_fade(t);
      clear_objects(&old_name);
    } else if (t > 0.0) {
      // Nothing takes the old stand's place here, so it fades by itself and stays in the list
      // until its end item runs.
      std::vector<TweenItem> fade_out;
      fade_out.push_back(tween_make_int(TWEEN_ALPHA, 0, t));
      fade_out.push_back(tween_make_int(TWEEN_END, 0, 0.0));
      Stands::attach(*taken, fade_out);
    } else {
      clear_objects(&old_name);
    }
  } else if (!object_name.empty() && t > 0.0) {
    // Hides the stand at once, so that the next item raises alpha from 0 and not from full.
    fade_in.push_back(tween_make_int(TWEEN_ALPHA, 0, 0.0));
    fade_in.push_back(tween_make_int(TWEEN_ALPHA, 255, t));
  }
  if (object_name.empty()) return nullptr;
  // Has to wait until place.x is settled, as the side depends on it.
  pattern = SidedPattern(pattern, file_kind, place.x);
  SceneObject* entry = nullptr;
  if constexpr (Stands::kKind == OBJECT_KIND_STAND) {
    const LPCWSTR path = CreateFileName(ResourceFileNames, file_kind, pattern.c_str());
    if (!path || FAILED(create_picture_layer(path, place.priority, 1.0f, 1.0f, false, Stands::kKind, object_name)))
      return nullptr;
    entry = find_layer(object_name);
    if (!entry || !entry->layer) return nullptr;
    CLayer& layer = *entry->layer;
    layer.position[0] = layer.rest_x = place.x;
    layer.position[1] = layer.rest_y = place.y;
    layer.scale[0] = place.scale_x;
    layer.scale[1] = place.scale_y;
    layer.rotation = 0.0f;
    layer.base_scale = display_scale();
    // The fields above are written directly, so the flag has to announce the new placement.
    layer.flags |= PlanePositionsChanged;
  } else {
    CL2DModel* const model = create_model_object(object_name, Stands::kKind, pattern, place.priority);
    if (!model) return nullptr;
    entry = find_l2d_model(object_name);
    if (!entry) return nullptr;
    // The pose is a copy: fields not set here, such as opacity, keep their values, and nothing
    // changes until set_pose.
    ModelPose pose = model->pose();
    pose.x = place.x;
    pose.y = place.y;
    pose.scale_x = place.scale_x;
    pose.scale_y = place.scale_y;
    model->set_pose(pose);
    model->rest_x = place.x;
    model->rest_y = place.y;
  }
  // Later searches by position rely on this value, and a variant replacing this stand inherits it.
  Stands::stage(*entry) = place.stage;
  if (!fade_in.empty()) Stands::attach(*entry, fade_in);
  return entry;
}

// Removes every object of the kind.
void ClearKind(const std::int32_t kind) {
  auto& list = scene_object_list();
  // Removal yields the iterator to go on from; advancing it as well would skip an entry.
  for (auto it = list.begin(); it != list.end();) it = it->kind == kind ? remove_scene_object(it) : std::next(it);
}

}  // namespace

// An index outside 0 to 10 gives entry 0, whose scale and priority are 0.
const StagePosition& stage_position(const std::int32_t index) {
  return kStage[index >= 0 && index < static_cast<std::int32_t>(kStage.size()) ? static_cast<std::size_t>(index) : 0];
}

// The layer returned may be one that was already there, when object_name addresses it; its picture
// is then unchanged.
CLayer* place_stand(const std::u16string& name, const std::int32_t index, const double seconds,
                    const std::int32_t easing, const std::u16string& object_name) {
  SceneObject* const entry = PlaceStand<PictureStands>(u"stand\\" + name, kPictureFileKind, index, seconds, easing,
                                                       object_name);
  return entry ? entry->layer : nullptr;
}

// The model lies in a folder of its own name. A side letter goes on the end only: "mia" becomes
// "mia\mia", then "mia\mial" or "mia\miar".
CL2DModel* place_l2d_stand(const std::u16string& name, const std::int32_t index, const double seconds,
                           const std::int32_t easing, const std::u16string& object_name) {
  SceneObject* const entry = PlaceStand<ModelStands>(name + u"\\" + name, kModelFileKind, index, seconds, easing,
                                                     object_name);
  return entry ? entry->model : nullptr;
}

// A negative time asks for the default of 0.3 s, while an explicit 0 stays 0. Fast-forward, skip
// and disabled effects override both.
double stand_fade_seconds(const double seconds) {
  const StorySceneState& s = scene_state();
  if (!Settings().AdvEffectEnable || s.fast_forward || s.flags.MsgSkipFlag) return 0.0;
  return seconds >= 0.0 ? seconds : kDefaultFade;
}

// An empty name with a position clears that position; an empty name without one clears all picture
// stands.
void stand_command(const std::u16string& name, const std::int32_t index, const double seconds,
                   const std::int32_t easing) {
  const double t = stand_fade_seconds(seconds);
  if (name.empty() && index == kStageAutomatic) {
    // Captured before the objects go, so that they fade out together as one picture.
    cross_fade(t);
    ClearKind(OBJECT_KIND_STAND);
    return;
  }
  place_stand(name, index, t, easing, name);
  // Set even when the placement failed, and set to empty when a position was cleared.
  current_object_name() = name;
}

void l2d_stand_command(const std::u16string& name, const std::int32_t index, const double seconds,
                       const std::int32_t easing) {
  const double t = stand_fade_seconds(seconds);
  if (name.empty() && index == kStageAutomatic) {
    cross_fade(t);
    // Picture stands are of another kind and stay in the scene.
    ClearKind(OBJECT_KIND_L2D_STAND);
    return;
  }
  place_l2d_stand(name, index, t, easing, name);
  current_object_name() = name;
}

}  // namespace tovrane::script
