// The model shape: a unit's model standing at a screen point, turned to face the camera.
#include <cmath>
#include <numbers>

#include "app/shell_state.h"
#include "battle/presentation/shapes/shapes.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "field/model/model.h"
#include "puppet/holders/model_holder.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane::Interface {

namespace {

// Stands a model in the 3D scene so that it appears at a chosen screen point, sized in screen
// terms and turned with the camera. The setters only store values. `render`, which `prepare` also
// runs, works out a world matrix from the device's current view, projection and viewport, and
// hands the matrix or the alpha to the model when it differs from what was given last. A shape
// whose model failed to load accepts the setters and renders nothing.
constexpr float kPi = std::numbers::pi_v<float>;

// Starts the first of the standing animations the model has, logging each one it lacks.
void start_standing(CModel& model) {
  D3DObject* const object = model.object();
  // The order is the preference. A model without an object gets -1 for each name, so three lines
  // are logged and no animation starts.
  for (const char* const name : {"STAND", "MOVE", "STOP"}) {
    const int index = object != nullptr ? object->SetAnimationByName(name) : -1;
    if (index >= 0) {
      object->SetAnimation(index, 0.0);
      return;
    }
    LogPrintfW(u"%S: %S \"%s:%S\"", "D3DObject::SetAnimation", GetHResultText(E_FAIL),
               object == nullptr || object->name.empty() ? u"(no name)" : object->name.c_str(), name);
  }
}

bool differs(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  // The comparison is exact, so the smallest change in one element counts as a new placement.
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      if (a.m[row][column] != b.m[row][column]) return true;
  return false;
}

// The reference returned here passes to the shape, whose destructor releases it.
CModel* load_shape_model(const actorinf_t& record) {
  // The loader sets the device's mip levels for the load and restores them however it ends.
  CModel* const model = puppet::load_puppet_model(model_path(record), 0);
  if (model == nullptr) return nullptr;
  start_standing(*model);
  // Drawn by the scene; advanced only by the shape, when its placement or alpha changed.
  model->flags |= CMODEL_VISIBLE;
  model->flags &= static_cast<std::uint8_t>(~CMODEL_ANIMATE);
  return model;
}

}  // namespace

model_shape_t::model_shape_t(const actorinf_t& record, const shape_from from)
    : model_shape_t(load_shape_model(record), record, from) {}

model_shape_t::model_shape_t(CModel* const model, const actorinf_t& record, const shape_from from)
    : render::node_t(0, 1.0f), model(model), base_scale(record.size() * 0.75f), from(from) {}

model_shape_t::~model_shape_t() {
  if (model != nullptr) model->Release();
}

void model_shape_t::set_position(const float x, const float y) {
  this->x = x;
  this->y = y;
  const RECT& screen = ShellGlobals().ScreenRect;
  const float height = static_cast<float>(screen.bottom - screen.top);
  // An empty screen rectangle would divide by zero; it counts as the bottom edge instead.
  const float t = height != 0.0f ? (y - static_cast<float>(screen.top)) / height : 1.0f;
  // The tilt runs from -35 degrees at the top of the screen through -20 in the middle to -5 at the
  // bottom.
  tilt = (t * 30.0f - 35.0f) * kPi / 180.0f;
}

void model_shape_t::set_scale(const float s) { scale = s; }

void model_shape_t::set_alpha(const double a) { alpha = alpha_byte(a); }

void model_shape_t::give_world(const D3DXMATRIX& matrix) { model->SetWorldMatrix(matrix); }

void model_shape_t::give_alpha(const std::int32_t value) {
  D3DObject* const object = model->object();
  if (object == nullptr) return;
  // The number itself travels in the pointer argument; the visitor gets no address to read from,
  // and nothing has to be kept alive for it.
  object->ForEachMeshContainer(object->root, D3DMesh::VertexAlphaVisitor,
                               reinterpret_cast<void*>(static_cast<std::intptr_t>(value)));
}

void model_shape_t::refresh() { model->Update(0.0, nullptr); }

bool model_shape_t::place_in_view(D3DXMATRIX& placed) const {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (device == nullptr) return false;
  D3DXMATRIX view, projection;
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  D3DVIEWPORT9 viewport{};
  device->GetViewport(&viewport);

  D3DXMATRIX inverse;
  // The inverse of the view is the camera's own placement in the world. Of its parts only the
  // rotation is used, to turn the model with the camera.
  if (D3DXMatrixInverse(&inverse, nullptr, &view) == nullptr) return false;
  D3DXVECTOR3 part_scale, part_translation;
  D3DXQUATERNION rotation;
  if (FAILED(D3DXMatrixDecompose(&part_scale, &rotation, &part_translation, &inverse))) return false;

  const float factor = from == 1 ? 1.4f : 2.15f;
  const auto screen_scale = static_cast<float>(ShellState().screen_scale);
  const D3DXMATRIX view_projection = view * projection;
  // Both points lie at depth 0.9, 64 logical pixels apart vertically; their distance in the world
  // tells how large things must be there to fill that height.
  const D3DXVECTOR3 near_point(x, y, 0.9f), raised_point(x, y - 64.0f * screen_scale, 0.9f);
  D3DXVECTOR3 p1, p2;
  // A view and projection without inverse place nothing.
  if (D3DXVec3Unproject(&p1, &near_point, &viewport, &view_projection, nullptr, nullptr) == nullptr ||
      D3DXVec3Unproject(&p2, &raised_point, &viewport, &view_projection, nullptr, nullptr) == nullptr)
    return false;
  const D3DXVECTOR3 between = p1 - p2;
  const float distance = D3DXVec3Length(&between);
  // With scale 1, base scale 0.75, distance 2, screen scale 1 and `from` 1, this gives 0.75 x 2 x
  // 1.4 = 2.1.
  const float s = scale * base_scale * distance / screen_scale * factor;

  D3DXMATRIX scaling, turn_y, turn_x, turn, translation;
  D3DXMatrixScaling(&scaling, s, s, s);
  D3DXMatrixRotationY(&turn_y, kPi / 4.0f);
  D3DXMatrixRotationX(&turn_x, tilt);
  D3DXMatrixRotationQuaternion(&turn, &rotation);
  D3DXMatrixTranslation(&translation, p1.x, p1.y, p1.z);
  // Row vectors apply the factors from left to right: size, eighth turn, tilt, camera rotation,
  // and the move last, so that the model turns about its own origin and not about the world's.
  placed = scaling * turn_y * turn_x * turn * translation;
  return true;
}

// When both calls see the same view and values, the second finds nothing changed and leaves the
// model alone.
void model_shape_t::prepare(const render::state_t& state) { render(state); }

void model_shape_t::render(const render::state_t& /*state*/) {
  if (model == nullptr) return;
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  D3DXMATRIX saved_world;
  // The device's world transform is put back at the end, so handing things to the model does not
  // disturb what is drawn next.
  if (device != nullptr) device->GetTransform(D3DTS_WORLD, &saved_world);

  bool changed = false;
  D3DXMATRIX placed;
  // `placed` is read only after a successful placement; on failure the model keeps its previous
  // matrix.
  if (place_in_view(placed) && differs(placed, world)) {
    world = placed;
    give_world(world);
    changed = true;
  }
  // Both values start at 255, so an opaque shape does not walk its meshes until the alpha first
  // changes.
  if (alpha != applied_alpha) {
    applied_alpha = alpha;
    give_alpha(alpha);
    changed = true;
  }
  if (changed) refresh();

  if (device != nullptr) device->SetTransform(D3DTS_WORLD, &saved_world);
}

}  // namespace tovrane::Interface
