// The 3D part's life: creation, joining a scene, field loads, the camera, perspective and
// light operations, and its lines for the debug overlay.
#include "core/scene3d/has_3d.h"

#include <cmath>
#include <cstdio>

#include "core/scene/core.h"
#include "core/scene3d/field_scene.h"
#include "core/scene3d/shadows.h"
#include "device/objects/d3d_object.h"
#include "fieldbase/field_camera.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane::core {
namespace {

// Gives a scene its 3D part: has_3d_t is a thin shell that forwards to a shared implement_t, which
// joins a core's advance, input and debug lists on attach and keeps a field map, its objects and a
// context. Loading a field replaces the map and rebuilds the context's camera, perspective and
// applied settings from the loaded ones. The later setters touch the camera and perspective
// records and the applied settings, not the loaded ones. Camera records are shared by pointer, so
// an edit in place has to go through unshare_camera first.
constexpr std::int32_t kAdvancePriority = 2147483646;  // after every other advance node
constexpr std::int32_t kInputPriority = -2147483647;
constexpr double kWideAspect = 16.0 / 9.0;
constexpr double kWideningPower = 0.8949999809265137;

// The records every new 3D part shares until it first changes them.
const std::shared_ptr<graphic::raw_camera_t>& ZeroCamera() {
  // The static keeps a reference of its own, so the record outlives every context that starts out
  // pointing to it.
  static const auto camera = std::make_shared<graphic::raw_camera_t>();
  return camera;
}
const std::shared_ptr<graphic::_FLDPERS>& ZeroPerspective() {
  static const auto perspective = std::make_shared<graphic::_FLDPERS>();
  return perspective;
}

// Filled by position: axis, angle and zoom land in yaw, pitch and distance, the same pairing the
// debug line prints.
graphic::raw_camera_t CameraOf(const SFieldCamera& values) {
  return {values.target.x, values.target.y, values.target.z, values.axis, values.angle, values.zoom};
}

graphic::_FLDPERS PerspectiveOf(const SFieldPerspective& values) {
  return {values.fov, values.aspect, values.near_plane, values.far_plane};
}

// The 3D part whose hook the field scene calls now (the last to load a field), main thread only.
const void*& GlobalHookOwner() {
  // Only compared by address and never dereferenced, hence the untyped pointer.
  static const void* owner = nullptr;
  return owner;
}

// Each char becomes one UTF-16 unit, so the text has to be plain ASCII.
std::u16string Widen(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

}  // namespace

has_3d_t::has_3d_t() { create(); }

has_3d_t::~has_3d_t() = default;

void has_3d_t::create() {
  implement_ = std::make_shared<implement_t>();
  // The weak self can only be set once make_shared has returned; attach needs it to hand the lists
  // a shared pointer.
  implement_->self_ = implement_;
  drawing_ = implement_.get();
}

void has_3d_t::attach(core_t& core) { drawing_->attach(core); }

void has_3d_t::draw(const std::function<void()>& before, const std::function<void(LAYER)>& after) {
  drawing_->draw(before, after);
}

void has_3d_t::prepare_without_drawing(const std::function<void()>& before) {
  drawing_->prepare_without_drawing(before);
}

void has_3d_t::collect_textures(std::vector<std::shared_ptr<void>>& resources) const {
  // Without this check a part with no field objects would still add an empty map to the resources.
  if (!implement_ || implement_->field_objects().empty()) return;
  std::vector<std::shared_ptr<implement_t::object_map_t>> maps;
  implement_->append_object_map(maps);
  resources.insert(resources.end(), maps.begin(), maps.end());
}

has_3d_t::context_t::context_t() : camera(ZeroCamera()), perspective(ZeroPerspective()) {}

// The models are reference-counted, so the owning pointers in an object map give back a reference
// instead of deleting.
void has_3d_t::implement_t::object_releaser_t::operator()(D3DObject* const object) const {
  if (object) object->Release();
}

has_3d_t::implement_t::implement_t()
    : advancer::node_t(kAdvancePriority), inputter::node_t(kInputPriority), context_(std::make_unique<context_t>()) {}

has_3d_t::implement_t::~implement_t() {
  // Declared first and so destroyed last: the model table is recomputed, if at all, after the
  // objects and the map have been released.
  const model_table_hold_t hold;
  release_field_objects();
  context_.reset();
  // The hook was installed with a plain pointer to this part, so it must be gone before the part
  // is. If part A loads a field and then part B does, the owner is B, and A's end leaves the hook
  // alone.
  if (field_scene_t* const scene = field_scene(); scene && GlobalHookOwner() == this) {
    scene->set_global_pass_hook(nullptr, nullptr);  // a later part's own hook stays
    GlobalHookOwner() = nullptr;
  }
  if (field_map_) field_map_->release();
}

void has_3d_t::implement_t::attach(core_t& core) {
  if (owner_ == &core) return;  // the core's input refresh attaches again and again
  owner_ = &core;
  const std::shared_ptr<implement_t> self = self_.lock();
  if (!self) return;
  core.advance_list().add(self);
  core.input_list().add(self);
  if (core.debug_overlay()) core.debug_overlay()->add_supplier(self);
}

void has_3d_t::implement_t::release_field_objects() {
  for (field_object_t* const object : field_objects_) {
    if (!object) continue;
    // Has to come before the release, which may drop the last reference.
    object->clear_owner_values();
    object->release();
  }
  field_objects_.clear();
}

// A missing field scene or a failing loader makes the result false but does not stop the function:
// the context is still rebuilt from whatever the loaded settings hold. Without a map the loader is
// not called at all.
bool has_3d_t::implement_t::load_field(const loader_t& loader) {
  const model_table_hold_t hold;
  release_field_objects();
  field_scene_t* const scene = field_scene();
  field_map_t* const previous = field_map_;
  field_map_ = scene ? scene->create_map() : nullptr;
  if (previous) previous->release();
  const bool loaded = loader && field_map_ && loader(*context_, *field_map_, field_objects_);
  SFieldSetting& settings = context_->loaded;
  if (const double aspect = CurrentScreenAspect(); aspect < kWideAspect) {
    // Screens narrower than 16:9 get a larger field of view. At 4:3 the ratio is 1.333, and raised
    // to 0.895 it gives about 1.294, so a fov of 0.80 becomes about 1.035. It is done before the
    // copies below, so they all carry the widened value.
    settings.perspective.fov *= static_cast<float>(std::pow(kWideAspect / aspect, kWideningPower));
  }
  context_->applied = settings;
  // Fresh records rather than edits, so whoever still shares the old camera or perspective keeps
  // its values.
  context_->camera = std::make_shared<graphic::raw_camera_t>(CameraOf(settings.camera));
  context_->perspective = std::make_shared<graphic::_FLDPERS>(PerspectiveOf(settings.perspective));
  // Must precede the animation step, which, like append_object_map, calls into each object without
  // a null check.
  std::erase(field_objects_, nullptr);
  select_first_animations();
  if (scene) {
    scene->set_global_pass_hook(&implement_t::field_pass_hook, this);
    GlobalHookOwner() = this;
  }
  return loaded;
}

void has_3d_t::implement_t::append_object_map(std::vector<std::shared_ptr<object_map_t>>& maps) const {
  auto map = std::make_shared<object_map_t>(8);
  map->max_load_factor(1.0f);
  for (field_object_t* const object : field_objects_) {
    D3DObject* const model = object->object();
    // When names repeat, the first object wins. The test stands before AddRef, so a skipped
    // duplicate takes no reference that nobody would give back.
    if (!model || map->contains(object->name())) continue;
    model->AddRef();
    map->emplace(object->name(), std::unique_ptr<D3DObject, object_releaser_t>(model));
  }
  maps.push_back(std::move(map));
}

void has_3d_t::implement_t::set_camera(const std::shared_ptr<graphic::raw_camera_t>& camera,
                                       const std::array<float, 6>& factors) {
  graphic::unshare_camera(context_->camera);
  // A goal left from set_view_angles belongs to the camera being replaced and would otherwise be
  // settled into the new one.
  context_->eye_goal.reset();
  context_->camera = camera;
  std::copy(factors.begin(), factors.end(), context_->applied.camera_speeds.begin());
}

// Changes the target and the first three camera speeds only; the other three speeds and a pending
// eye goal stay as they are.
void has_3d_t::implement_t::set_target(const D3DXVECTOR3& target, const float factor_x, const float factor_y,
                                       const float factor_z) {
  graphic::raw_camera_t* const camera = graphic::unshare_camera(context_->camera);
  camera->target_x = target.x;
  camera->target_y = target.y;
  camera->target_z = target.z;
  std::array<float, 6>& speeds = context_->applied.camera_speeds;
  speeds[0] = factor_x;
  speeds[1] = factor_y;
  speeds[2] = factor_z;
}

void has_3d_t::implement_t::set_target(const D3DXVECTOR3& target, const float factor) {
  set_target(target, factor, factor, factor);
}

// The camera record serves here as a carrier of factors: its three target fields are read, its
// angles and distance ignored.
void has_3d_t::implement_t::set_target(const D3DXVECTOR3& target, const graphic::raw_camera_t& factors) {
  set_target(target, factors.target_x, factors.target_y, factors.target_z);
}

// Writes the angles into the camera at once and records them as the goal too. The goal's eye
// position is computed from the camera, so the three assignments must come first. The factors go
// into the goal, not into the applied camera speeds, and a second call overwrites the earlier
// goal.
void has_3d_t::implement_t::set_view_angles(const float yaw, const float pitch, const float distance,
                                            const float factor_x, const float factor_y, const float factor_z) {
  graphic::raw_camera_t* const camera = graphic::unshare_camera(context_->camera);
  camera->yaw = yaw;
  camera->pitch = pitch;
  camera->distance = distance;
  if (!context_->eye_goal) context_->eye_goal = std::make_unique<eye_goal_t>();
  *context_->eye_goal = {yaw, pitch, distance, camera->eye(), {factor_x, factor_y, factor_z}};
}

// Puts the goal's angles and distance into the camera and drops the goal; without a goal the
// camera keeps its values.
void has_3d_t::implement_t::settle_eye_goal() {
  graphic::raw_camera_t* const camera = graphic::unshare_camera(context_->camera);
  if (const std::unique_ptr<eye_goal_t>& goal = context_->eye_goal) {
    camera->yaw = goal->yaw;
    camera->pitch = goal->pitch;
    camera->distance = goal->distance;
  }
  context_->eye_goal.reset();
}

void has_3d_t::implement_t::set_perspective(const std::shared_ptr<graphic::_FLDPERS>& perspective,
                                            const std::array<float, 4>& factors) {
  // The pointer is swapped whole, so the context now shares the caller's record and the previous
  // one is left untouched.
  context_->perspective = perspective;
  std::copy(factors.begin(), factors.end(), context_->applied.perspective_speeds.begin());
}

void has_3d_t::implement_t::shake(const float amplitude, const double seconds) {
  // Appended, so a new shake does not replace those already in the list.
  context_->shakes.push_back({amplitude, amplitude, 0.0, seconds});
}

// Returns the lowest slot not enabled, or -1 when all are taken: with 0 and 1 enabled it gives 2.
// Nothing is reserved, so a second call gives the same slot until its enabled flag is set.
std::int32_t has_3d_t::implement_t::find_free_light() const {
  const auto& in_use = context_->applied.light_enabled;
  for (std::size_t i = 0; i < in_use.size(); ++i) {
    if (in_use[i] == 0) return static_cast<std::int32_t>(i);
  }
  return -1;
}

// Stores the light without touching its enabled flag. The -1 of a failed find_free_light is
// rejected here.
bool has_3d_t::implement_t::set_light(const std::int32_t index, const D3DLIGHT9& light) {
  if (index < 0 || index > 7) return false;
  context_->applied.lights[static_cast<std::size_t>(index)] = light;
  return true;
}

const char16_t* has_3d_t::implement_t::text(const std::int32_t index) {
  if (index < 0 || index > 1) return nullptr;
  const SFieldSetting& s = context_->applied;
  char line[160];
  if (index == 0) {
    std::snprintf(line, sizeof line, "camera target (%.2f, %.2f, %.2f) yaw %.1f pitch %.1f distance %.2f shake %.2f",
                  s.camera.target.x, s.camera.target.y, s.camera.target.z, s.camera.axis * 180.0 / M_PI,
                  s.camera.angle * 180.0 / M_PI, s.camera.zoom, s.shake);
  } else {
    std::snprintf(line, sizeof line, "perspective fov %.2f aspect %.3f near %.2f far %.1f",
                  s.perspective.fov * 180.0 / M_PI, s.perspective.aspect, s.perspective.near_plane,
                  s.perspective.far_plane);
  }
  debug_lines_[index] = Widen(line);
  return debug_lines_[index].c_str();
}

void has_3d_t::implement_t::select_first_animations() {
  for (field_object_t* const object : field_objects_) {
    D3DObject* const model = object->object();
    if (!model || !model->controller) continue;
    // Starts the first animation at time 0; a failure is logged and the remaining objects still
    // get their turn.
    const HRESULT result = model->SetAnimation(0, 0.0);
    if (FAILED(result)) {
      LogPrintfW(u"%S: %S \"%s:%S\"", "D3DObject::SetAnimation", GetHResultText(result),
                 object->name().empty() ? u"(no name)" : object->name().c_str(), "(NULL)");
    }
  }
}

}  // namespace tovrane::core
