// The world transform as the device layer's application record and the device hold it.
#pragma once

#include <memory>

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

}  // namespace tovrane
