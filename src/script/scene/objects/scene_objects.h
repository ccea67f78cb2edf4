// The scene's object classes and the entries of its object list: picture layers (`CLayer`, a
// counted 2D plane), sprite animations (`CSprite`) and character models (`CL2DModel`), each
// with its tween items; `SceneObject`, one entry of the list; and the restore of captured
// layers after a device reset.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "core/sprite/sprite.h"
#include "device/d3d/d3d_effect.h"
#include "device/d3d/plane.h"
#include "device/d3d/texture.h"
#include "script/model/lapp_model.h"
#include "script/scene/objects/tween_item.h"

namespace tovrane::script {

// One frame of a layer's page animation.
struct PageFrame {
  std::int32_t kind = 0;  // 0 show a page, 1 wait, 2 start another animation
  double duration = 0.0;  // seconds
  std::int32_t page = 0;  // kind 0
  double wait_min = 0.0, wait_max = 0.0;  // kind 1: bounds of the duration
  std::vector<std::string> names;         // kind 2: one is started at random
};
inline constexpr std::int32_t kPageFrameShow = 0;
inline constexpr std::int32_t kPageFrameStart = 2;

// A page animation of a layer: its frames in order.
using LayerTimeline = std::vector<PageFrame>;

// A textured plane of the scene. Counted like every plane: one reference per holder.
class CLayer : public D3DPlane {
 public:
  CLayer() = default;
  ~CLayer() override;

  std::int32_t flags_ext = 0;
  std::vector<TweenItem> tweens;
  float scale_x = 1.0f, scale_y = 1.0f;  // tiling factors
  float shake_x = 0.0f, shake_y = 0.0f;  // shake amplitudes in pixels
  float rest_x = 0.0f, rest_y = 0.0f;    // the shake's rest position
  double shake_timer = 0.0;              // seconds gathered toward the next shake step
  float scroll_u = 0.0f, scroll_v = 0.0f;  // texture units per second
  std::int32_t capture_state = 0, capture_mode = 0;
  float capture_offset_x = 0.0f, capture_offset_y = 0.0f;
  // A system-memory copy of a captured screen (one counted reference), kept for the layer's
  // whole life so that a device reset can restore the texture from it.
  D3DTexture* capture = nullptr;
  std::uint8_t capture_lost = 0;  // the last restore of the capture failed
  std::map<std::string, LayerTimeline> timelines;
  std::string timeline_name;
  std::int32_t timeline_frame = -1;
  double timeline_time = 0.0;
  std::int32_t placement = 0;  // has moves: set by the stand placement and by position tweens
  float base_scale = 1.0f;     // position multiplier
  std::int32_t stage = 0;      // a standing picture's stage position (0: none)
  std::uint8_t rule_flag = 0;
  // 0 or 1 draw normally; 2 and more copy the back buffer under the layer first.
  std::int32_t draw_mode = 0;
  float fill_width = 0.0f, fill_height = 0.0f;  // a colour layer's size in back-buffer pixels
  // The picture waiting to be uploaded into `texture` by the scene draw (one reference).
  D3DTexture* staging = nullptr;
  std::uint8_t staging_pending = 0;
  std::uint8_t captured = 0;  // the texture holds a capture of the screen or of a layer
};

// A sprite animation of the scene.
class CSprite : public ISprite {
 public:
  CSprite() = default;
  ~CSprite() override = default;
  std::u16string name;
  std::vector<TweenItem> tweens;
  float shake_x = 0.0f, shake_y = 0.0f;
  float rest_x = 0.0f, rest_y = 0.0f;  // base position
  double shake_timer = 0.0;
};

// What the tween items change on a character model: its placement and opacity factor.
struct ModelPose {
  float x = 0.0f, y = 0.0f;
  float scale_x = 1.0f, scale_y = 1.0f;
  float rotation = 0.0f;  // radians
  float opacity = 1.0f;   // 0..1
  float pivot_x = 0.0f, pivot_y = 0.0f;
};

// A character model of the scene.
class CL2DModel : public LAppModel {
 public:
  CL2DModel() = default;
  ~CL2DModel() override = default;
  ModelPose pose() const;
  void set_pose(const ModelPose& pose);
  // Plays the motion group (its name in the thread's code page) with PlayMotionGroup's mode.
  void start_motion(const std::u16string& name, std::int32_t mode);
  // Draws the model through the model view (the scene draw puts the transforms back).
  virtual void draw() { DrawFrame(); }

  std::uint8_t drawn = 0;  // cleared when a motion starts, set by the scene draw
  std::u16string name;
  std::vector<TweenItem> tweens;
  float shake_x = 0.0f, shake_y = 0.0f;
  float rest_x = 0.0f, rest_y = 0.0f;  // base position
  double shake_timer = 0.0;
  std::uint8_t has_moves = 0;
  std::int32_t stage = 0;  // a standing model's stage position (0: none)
  std::uint8_t reaction_pending = 0;  // cleared when a click or idle reaction starts a motion
};

enum SceneObjectKind : std::int32_t {
  OBJECT_KIND_LAYER = 0,
  OBJECT_KIND_STAND = 1,
  OBJECT_KIND_SPRITE = 2,
  OBJECT_KIND_L2D_STAND = 3,
  OBJECT_KIND_L2D_LAYER = 4,
};

// One entry of the scene's object list. Exactly one of layer, sprite and model is set: the
// entry holds one reference to its layer, owns its sprite and its effect and rule texture
// references; the model belongs to the model runtime. Entries release explicitly.
struct SceneObject {
  std::int32_t kind = OBJECT_KIND_LAYER;
  std::int32_t priority = 0;  // smaller is drawn first
  std::u16string name;
  CLayer* layer = nullptr;
  CSprite* sprite = nullptr;
  CL2DModel* model = nullptr;
  bool free_for_snapshot = false;  // its running tweens do not delay the save snapshot
  D3DEffect* effect = nullptr;     // the transition effect
  D3DXHANDLE technique = nullptr;  // the effect's transition technique
  D3DTexture* mask = nullptr;  // the transition's rule texture
  float smoothness = 0.0f;
};

// An entry for a layer (or none), taking over the caller's reference to it.
SceneObject scene_object_entry_make(std::int32_t kind, std::u16string name, CLayer* layer, std::int32_t priority);
// Releases the entry's effect, rule texture and name.
void scene_object_entry_release(SceneObject& entry);
// For an entry being replaced: also releases its layer reference and destroys its sprite.
void scene_model_entry_release(SceneObject& entry);

// The scene's object list, in insertion order (or the order of the last sort).
std::list<SceneObject>& scene_object_list();

// The story engine's device-reset listener body: after a reset (phase not 0) every listed
// layer holding a capture gets its texture back from it; `capture_lost` tells which failed.
void restore_captures_after_reset(int phase);

}  // namespace tovrane::script
