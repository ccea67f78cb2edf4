// Setting and restoring the world, view and projection transforms.
#include "core/graphic/world_matrix.h"

#include "core/graphic/matrices.h"
#include "device/d3d/d3d_application.h"

namespace tovrane {

// Sets Direct3D transforms and puts them back when a scope ends. The world path copies the matrix
// into the application record and hands the device that copy, while the view and projection scopes
// go through D3D_SetTransform. Either kind of scope reads the device's current transform first,
// and an empty saved_ makes its destructor do nothing.
void set_world_transform(const D3DXMATRIX& matrix) {
  D3DApplication* const app = GetD3DApplication();
  if (!app || !app->device) return;
  app->world = matrix;
  app->device->SetTransform(D3DTS_WORLD, &app->world);
}

scoped_world_matrix_t::scoped_world_matrix_t(const D3DXMATRIX& matrix) {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  D3DXMATRIX current;
  if (FAILED(device->GetTransform(D3DTS_WORLD, &current))) return;
  saved_ = graphic::make_shared_matrix(current);
  set_world_transform(matrix);
}

scoped_world_matrix_t::~scoped_world_matrix_t() {
  if (saved_) set_world_transform(*saved_);
}

scoped_cached_transform_t::scoped_cached_transform_t(const D3DTRANSFORMSTATETYPE type) : type_(type) {
  IDirect3DDevice9* const device = GetD3DDevice();
  D3DXMATRIX current;
  if (device && SUCCEEDED(device->GetTransform(type_, &current))) saved_ = current;
}

scoped_cached_transform_t::scoped_cached_transform_t(const D3DTRANSFORMSTATETYPE type, const D3DXMATRIX& matrix)
    : scoped_cached_transform_t(type) {
  // The delegated constructor has already done the read, so a failed read leaves the device's
  // transform as it was instead of replacing one that could not be put back.
  if (saved_) D3D_SetTransform(type_, &matrix);
}

scoped_cached_transform_t::~scoped_cached_transform_t() {
  if (saved_) D3D_SetTransform(type_, &*saved_);
}

}  // namespace tovrane
