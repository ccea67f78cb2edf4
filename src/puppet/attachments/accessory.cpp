/*
 * Loads an extra model, places it at a puppet's point and drives its visibility and animation.
 * Callers register interest through show(), which stores a weak reference; prepare() then places
 * the model and shows it while the newest surviving reference and the draw alpha allow. Animation
 * runs through a callback on the mesh: animate() installs it, ended() moves on to the follow-up,
 * and hiding or destruction takes it away. The mesh holds a raw pointer to the accessory
 * meanwhile, so that removal must come before the accessory goes. A model that failed to load
 * leaves an accessory whose methods do nothing visible.
 */
#include "puppet/attachments/accessory.h"

#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "field/model/model.h"
#include "puppet/holders/model_holder.h"
#include "tlib/releaser.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane::puppet {
namespace {

constexpr double kAccessoryBlend = 0.1;
constexpr std::uint32_t kAnimatedMeshOptions = 0x110;

}  // namespace

implement_t::accessory_t::accessory_t(const std::int32_t slot, wstring_t model_name, const bool animated,
                                      std::unique_ptr<locater_t> point)
    : slot(slot), model_name(std::move(model_name)), animated(animated), point(std::move(point)) {
  // `this->` is needed: the parameter of the same name has been moved from by now.
  CModel* const loaded =
      load_puppet_model(this->model_name, animated ? 1 : 0, animated ? kAnimatedMeshOptions : 0u);
  if (loaded != nullptr) model = std::shared_ptr<CModel>(loaded, smart_ptr::releaser_t{});
}

// The model may have other owners and live on, so the pointer to this accessory and the animation
// it started are taken off first.
implement_t::accessory_t::~accessory_t() {
  if (!model) return;
  clear_end_callback();
  D3DObject* const mesh = object();
  if (mesh != nullptr && mesh->controller != nullptr) reset_model_animation(model.get());
}

D3DObject* implement_t::accessory_t::object() const { return model ? model->object() : nullptr; }

void implement_t::accessory_t::clear_end_callback() {
  D3DObject* const mesh = object();
  // A shared mesh may carry the callback of another accessory, which must stay.
  if (mesh == nullptr || mesh->event_user != this) return;
  mesh->event_callback = nullptr;
  mesh->event_user = nullptr;
}

void implement_t::accessory_t::show(const float position[3], const float rotation[3], const float scale[3],
                                    const std::shared_ptr<void>& requester) {
  while (!show_requests.empty() && show_requests.back().expired()) show_requests.pop_back();
  // Stored weakly, so the accessory hides by itself once the requester is gone. Expired entries
  // are trimmed from the back alone; one beneath a live entry waits until that entry expires.
  show_requests.push_back(requester);
  const bool identity = position[0] == 0.0f && position[1] == 0.0f && position[2] == 0.0f && rotation[0] == 0.0f &&
                        rotation[1] == 0.0f && rotation[2] == 0.0f && scale[0] == 1.0f && scale[1] == 1.0f &&
                        scale[2] == 1.0f;
  if (identity) {
    transform.reset();
    return;
  }
  if (!transform) transform = std::make_unique<transform_t>();
  D3DXMatrixTranslation(&transform->translation, position[0], position[1], position[2]);
  // The angles come in the order yaw, pitch, roll: the first turns about y, the second about x,
  // the third about z.
  D3DXMatrixRotationYawPitchRoll(&transform->rotation, rotation[0], rotation[1], rotation[2]);
  D3DXMatrixScaling(&transform->scaling, scale[0], scale[1], scale[2]);
}

void implement_t::accessory_t::update() {
  if (!model) return;
  const D3DXMATRIX* const at = point ? point->matrix() : nullptr;
  D3DXMATRIX world;
  if (at == nullptr) {
    D3DXMatrixIdentity(&world);
  } else {
    world = *at;
  }
  if (transform) {
    D3DXMATRIX combined;
    // With row vectors the leftmost matrix acts first: move, scale, rotate, then the point's own
    // matrix. The offset is therefore scaled too: a move of 1 with scale 2 ends up 2 away from the
    // point.
    D3DXMatrixMultiply(&combined, &transform->translation, &transform->scaling);
    D3DXMatrixMultiply(&combined, &combined, &transform->rotation);
    D3DXMatrixMultiply(&world, &combined, &world);
  }
  model->SetWorldMatrix(world);
  model->Update(0.0, nullptr);
  placed = true;
}

void implement_t::accessory_t::prepare(const std::int32_t draw_alpha) {
  update();
  if (!model) return;
  while (!show_requests.empty() && show_requests.back().expired()) show_requests.pop_back();
  double wanted = draw_alpha;
  if (draw_alpha < 1 || show_requests.empty()) {
    // Done once, on the change from shown to hidden, so a hidden accessory does not reset its mesh
    // at each preparation.
    if (shown) {
      clear_end_callback();
      D3DObject* const mesh = object();
      if (mesh != nullptr && mesh->controller != nullptr) reset_model_animation(model.get());
    }
    shown = false;
    placed = false;
    wanted = 0.0;
  } else {
    shown = true;
  }
  // The walk over the mesh containers is saved while the alpha stays the same. The initial -1
  // matches no wanted value, so the first preparation always gets here.
  if (wanted != alpha) {
    alpha = wanted;
    if (D3DObject* const mesh = object(); mesh != nullptr && mesh->root != nullptr) {
      mesh->ForEachMeshContainer(mesh->root, D3DMesh::VertexAlphaVisitor,
                                 reinterpret_cast<void*>(static_cast<std::intptr_t>(draw_alpha < 1 ? 0 : draw_alpha)));
    }
  }
  // Both bits are rebuilt from `shown` and `placed`; the model's other flags pass through.
  std::uint8_t flags = model->flags & static_cast<std::uint8_t>(~(CMODEL_ANIMATE | CMODEL_VISIBLE));
  if (shown) flags |= CMODEL_ANIMATE;
  if (shown && placed) flags |= CMODEL_VISIBLE;
  model->flags = flags;
}

bool implement_t::accessory_t::set_animation(const string_t& name) {
  D3DObject* const mesh = object();
  const int index = mesh != nullptr && !name.empty() ? mesh->SetAnimationByName(name.c_str()) : -1;
  // A missing mesh, an unknown or empty name and a failed start each get their own result code,
  // which the log line below reports.
  const HRESULT hr = mesh == nullptr ? E_FAIL : index < 0 ? D3DERR_NOTFOUND : mesh->SetAnimation(index, kAccessoryBlend);
  if (SUCCEEDED(hr)) return true;
  const WCHAR* const shown_name = mesh != nullptr && !mesh->name.empty() ? mesh->name.c_str() : u"(no name)";
  LogPrintfW(u"%S: %S \"%s:%S\"", "D3DObject::SetAnimation", GetHResultText(hr), shown_name,
             name.empty() ? "(NULL)" : name.c_str());
  return false;
}

void implement_t::accessory_t::animate(const string_t& animation, const string_t& next) {
  D3DObject* const mesh = object();
  if (mesh == nullptr) return;
  clear_end_callback();
  if (mesh->controller != nullptr) reset_model_animation(model.get());
  // Follow-up and callback are set before the animation starts, because a failed start calls
  // ended() at once and that relies on both.
  follow_up = next;
  mesh->event_callback = end_callback;
  mesh->event_user = this;
  if (animation.empty() || !set_animation(animation)) ended();
}

void implement_t::accessory_t::ended() {
  // The callback stays in place here, which lets the follow-up start again when it ends in turn.
  if (!follow_up.empty() && set_animation(follow_up)) return;
  clear_end_callback();
  D3DObject* const mesh = object();
  if (mesh != nullptr && mesh->controller != nullptr) mesh->ResetAnimation();
}

void implement_t::accessory_t::end_callback(D3DObject*, const char*, const void* datum, void* user) {
  if (datum != nullptr) return;  // an event key of the set, not its end
  static_cast<accessory_t*>(user)->ended();
}

// Goes through the constructor, so the model is loaded again by name; transform, follow-up and
// show requests are not carried over.
std::shared_ptr<implement_t::accessory_t> implement_t::accessory_t::copy() const {
  return std::make_shared<accessory_t>(slot, model_name, animated, point ? point->copy() : nullptr);
}

}  // namespace tovrane::puppet
