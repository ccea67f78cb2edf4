// The world, view and projection transforms as the device layer's application record and the
// device hold them: the world setter and the scopes that put a transform back, through the
// record's cached copy, only when they could read it.
#pragma once

#include <memory>
#include <optional>

#include "platform/d3d9/d3d9.h"

#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {

// Copies the matrix into the application record's world matrix and sets D3DTS_WORLD.
void set_world_transform(const D3DXMATRIX& matrix);

// Sets the world transform for a scope, when the device's current one could be read, and
// puts that one back at the end.
class scoped_world_matrix_t {
 public:
  explicit scoped_world_matrix_t(const D3DXMATRIX& matrix);
  ~scoped_world_matrix_t();
  scoped_world_matrix_t(const scoped_world_matrix_t&) = delete;
  scoped_world_matrix_t& operator=(const scoped_world_matrix_t&) = delete;

 private:
  std::shared_ptr<D3DXMATRIX> saved_;  // empty when the read failed
};

// The view or projection transform read at construction and, when read and a matrix is given,
// replaced by it; at the end the read one goes back into the application record's cached copy
// and onto the device. Nothing is allocated.
class scoped_cached_transform_t {
 public:
  explicit scoped_cached_transform_t(D3DTRANSFORMSTATETYPE type);
  scoped_cached_transform_t(D3DTRANSFORMSTATETYPE type, const D3DXMATRIX& matrix);
  ~scoped_cached_transform_t();
  scoped_cached_transform_t(const scoped_cached_transform_t&) = delete;
  scoped_cached_transform_t& operator=(const scoped_cached_transform_t&) = delete;

 private:
  D3DTRANSFORMSTATETYPE type_;
  std::optional<D3DXMATRIX> saved_;  // empty when the read failed
};

class scoped_view_matrix_t : public scoped_cached_transform_t {
 public:
  scoped_view_matrix_t() : scoped_cached_transform_t(D3DTS_VIEW) {}
  explicit scoped_view_matrix_t(const D3DXMATRIX& matrix) : scoped_cached_transform_t(D3DTS_VIEW, matrix) {}
};

class scoped_projection_matrix_t : public scoped_cached_transform_t {
 public:
  scoped_projection_matrix_t() : scoped_cached_transform_t(D3DTS_PROJECTION) {}
  explicit scoped_projection_matrix_t(const D3DXMATRIX& matrix)
      : scoped_cached_transform_t(D3DTS_PROJECTION, matrix) {}
};

}  // namespace tovrane
