// The 3D part of a scene. A scene that shows a 3D field (the battle, the camp's 3D holder)
// mixes in `has_3d_t`, which owns one `implement_t`: the field map with its objects, a
// smoothed camera and perspective with camera shake, eight light slots, the render nodes drawn
// in eight layers and the round shadows. Every pass it advances the camera, the field and the
// effects; the core's draw hands it two callbacks through which the scene's 2D nodes are drawn
// amid (LAYER 0) and after (LAYER 1) the 3D layers. It feeds two lines of camera data to the
// debug overlay. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/debugdraw/debug_overlay.h"
#include "core/graphic/auto_invert_texture.h"
#include "core/graphic/camera.h"
#include "core/node/advancer.h"
#include "core/node/inputter.h"
#include "core/node/render_node.h"
#include "fieldbase/field_setting.h"
#include "tlib/noncopyable.h"

namespace tovrane {
class D3DObject;
}

namespace tovrane::core {

class core_t;
class field_map_t;
class field_object_t;
namespace SHADOW {
class shadow_t;
}

class has_3d_t : noncopyable {
 public:
  // Layers 0 to 7 of the 3D drawing; the scene's 2D nodes are drawn at layers 0 and 1.
  enum LAYER : std::int32_t {};

  class implement_t;
  struct context_t;

  // Runs its function when its last owner lets it go. A function that fails there (it may
  // allocate) is dropped: a destructor must not end the program.
  struct rendered_function_t {
    explicit rendered_function_t(std::function<void()> function) : function(std::move(function)) {}
    ~rendered_function_t() {
      try {
        if (function) function();
      } catch (...) {
      }
    }
    rendered_function_t(const rendered_function_t&) = delete;
    rendered_function_t& operator=(const rendered_function_t&) = delete;
    std::function<void()> function;
  };

  // Builds a new 3D part with default settings in place of the current one.
  void create();
  // Joins the scene's advance and input lists and its debug overlay (once per core).
  void attach(core_t& core);
  // Draws the 3D layers, calling `before` once the render nodes are prepared and `after` at
  // the 2D layers 0 and 1; both must be set.
  void draw(const std::function<void()>& before, const std::function<void(LAYER)>& after);
  // A frame that draws nothing: what a draw decides besides its pictures (the camera and view
  // transforms, the render nodes' and the scene's preparation through `before`, the effects'
  // view, the shadows gathered for the frame, the rendered-frame slot) happens as in `draw`.
  void prepare_without_drawing(const std::function<void()>& before);
  // Appends what keeps the field's textures loaded for a later scene: a map of the field
  // objects' models by name (their textures live as long as they do); nothing without objects.
  void collect_textures(std::vector<std::shared_ptr<void>>& resources) const;

  implement_t& part() const { return *drawing_; }

 protected:
  has_3d_t();
  ~has_3d_t();

 private:
  std::shared_ptr<implement_t> implement_;
  implement_t* drawing_ = nullptr;  // the same object, for drawing and attaching
};

// The eye's goal while it glides to new view angles.
struct eye_goal_t {
  float yaw, pitch, distance;
  D3DXVECTOR3 eye;
  float factors[3];  // smoothing of x, y, z
};

struct has_3d_t::context_t {
  context_t();

  SFieldSetting loaded;   // what the last field load produced
  SFieldSetting applied;  // the settings in force
  std::shared_ptr<graphic::raw_camera_t> camera;  // the camera the applied one follows
  std::unique_ptr<eye_goal_t> eye_goal;
  std::shared_ptr<graphic::_FLDPERS> perspective;  // the perspective the applied one follows
  struct shake_t {
    float amplitude;
    float start;
    double elapsed;
    double duration;
  };
  std::vector<shake_t> shakes;
};

// The part of an effect-holding record the 3D part reads: while it lives with `live` set, the
// effects advance in group 2 only.
struct effect_hold_t {
  std::int32_t owner = 0;
  std::int32_t live = 0;
};

class has_3d_t::implement_t : public advancer::node_t, public inputter::node_t, public debugdraw::supplier_t {
 public:
  // Loads a field into the context, the new map and its object list; the loader's result.
  using loader_t = std::function<bool(context_t&, field_map_t&, std::vector<field_object_t*>&)>;
  struct object_releaser_t {
    void operator()(D3DObject* object) const;
  };
  using object_map_t = std::unordered_map<std::u16string, std::unique_ptr<D3DObject, object_releaser_t>>;

  implement_t();
  ~implement_t();

  void attach(core_t& core);
  bool load_field(const loader_t& loader);
  // A map of the field objects' models by name (first one wins), appended to `maps`.
  void append_object_map(std::vector<std::shared_ptr<object_map_t>>& maps) const;

  // Camera (each makes the camera its own first).
  void set_camera(const std::shared_ptr<graphic::raw_camera_t>& camera, const std::array<float, 6>& factors);
  void set_target(const D3DXVECTOR3& target, float factor_x, float factor_y, float factor_z);
  void set_target(const D3DXVECTOR3& target, float factor);
  void set_target(const D3DXVECTOR3& target, const graphic::raw_camera_t& factors);
  void set_view_angles(float yaw, float pitch, float distance, float factor_x, float factor_y, float factor_z);
  void settle_eye_goal();
  void set_perspective(const std::shared_ptr<graphic::_FLDPERS>& perspective, const std::array<float, 4>& factors);
  // Starts a camera shake of `amplitude` that fades out over `seconds`.
  void shake(float amplitude, double seconds);

  // Lights: the first slot not in use (-1 for none); copies a light into a slot (false above 7).
  std::int32_t find_free_light() const;
  bool set_light(std::int32_t index, const D3DLIGHT9& light);

  void advance(const advancer::state_t& state) override;
  void input(const inputter::state_t& /*state*/) override {}
  const char16_t* text(std::int32_t index) override;
  void draw(const std::function<void()>& before, const std::function<void(LAYER)>& after);
  void prepare_without_drawing(const std::function<void()>& before);

  // The field's pass hook (receiver: the part) and the radar's per-object inversion hook.
  static bool field_pass_hook(std::int32_t pass, std::int32_t phase, void* receiver);
  static std::int32_t inversion_pass_hook(bool on, std::int32_t pass, void* receiver);

  context_t& context() { return *context_; }
  field_map_t* field_map() const { return field_map_; }
  const std::vector<field_object_t*>& field_objects() const { return field_objects_; }
  render::container_t& render_nodes() { return render_nodes_; }
  std::vector<std::weak_ptr<SHADOW::shadow_t>>& shadows() { return shadows_; }
  std::uint32_t draw_stamp() const { return draw_stamp_; }
  bool fog() const { return fog_ != 0; }
  core_t* owner() const { return owner_; }

  std::int32_t shadow_pass = 1;  // the field pass in which the shadows are drawn
  // The scene's 3D mode, set by the scene when it loads a field (the battle: 5 for a floor whose
  // field record sets bit 0 of its flags, else 1).
  std::int32_t mode_word = 0;
  // The device's view, projection and derived camera transforms from the applied settings now,
  // without waiting for the next draw.
  void update_transforms() { apply_camera(); }
  // The camera and the perspective where their records put them, at once (no glide; a pending
  // eye goal is taken), then their transforms.
  void update_now();
  // Let go by the next draw once its frame is drawn: its function runs after the first frame
  // that shows the scene as it was when the slot was filled.
  std::shared_ptr<rendered_function_t> rendered_function;
  std::weak_ptr<effect_hold_t> effect_hold;
  // The screen's colour inversion and the pause token of a time stop: both live as long as the
  // holders of the time stop keep them; the pass hook inverts only while the inversion lives.
  std::weak_ptr<std::optional<graphic::auto_invert_texture01_t>> inversion;
  std::weak_ptr<const void> pause_token;

 private:
  void release_field_objects();
  void select_first_animations();
  void update_camera(double dt);
  void update_eye_goal(double dt);
  void update_shakes(double dt);
  void update_effects(const advancer::state_t& state);
  void apply_camera();
  // The view record refreshed, a new frame stamp, the render nodes prepared under it and then
  // `before`: the start every frame shares, drawn or not. The nodes' state for the frame.
  render::state_t prepare_frame(const std::function<void()>& before);
  void draw_without_field(const std::function<void(LAYER)>& after);
  void draw_overlay_effects();
  void render_layer(std::int32_t layer);
  void draw_layer(std::int32_t preset, std::int32_t layer, std::int32_t effect_layer);
  void on_field_pass(std::int32_t pass);
  void draw_ground_layer();

  friend class has_3d_t;
  std::weak_ptr<implement_t> self_;
  core_t* owner_ = nullptr;
  field_map_t* field_map_ = nullptr;  // one reference while held
  std::vector<field_object_t*> field_objects_;  // one reference each
  std::uint8_t fog_ = 0;
  std::function<void(LAYER)> layer_callback_;
  std::uint32_t draw_stamp_ = 0;
  std::u16string debug_lines_[2];
  std::vector<std::weak_ptr<SHADOW::shadow_t>> shadows_;
  render::container_t render_nodes_;
  std::unique_ptr<context_t> context_;
};

}  // namespace tovrane::core
