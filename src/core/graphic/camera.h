// The camera, perspective and light records that scenes share through shared pointers and
// copy before writing (copy on write), and the process-wide camera and perspective.
#pragma once

#include <memory>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::graphic {

// A camera orbiting its target.
struct raw_camera_t {
  float target_x, target_y, target_z;
  float yaw;       // radians about the Y axis
  float pitch;     // radians about the X axis
  float distance;  // from the target to the eye

  D3DXVECTOR3 target() const { return D3DXVECTOR3(target_x, target_y, target_z); }
  // The target plus (0, 0, -distance) turned by the pitch about X, then by the yaw about Y.
  D3DXVECTOR3 eye() const;
  // The camera whose eye and target these are; pitch pi/2 when they coincide.
  static raw_camera_t from_eye_and_target(const D3DXVECTOR3& eye, const D3DXVECTOR3& target);
};

struct _FLDPERS {
  float fov;  // vertical field of view, radians
  float aspect;
  float near_plane;
  float far_plane;
};

// Target at the origin, eye at (0, 100, -100).
std::shared_ptr<raw_camera_t>& global_camera();
// Field of view pi/4, aspect 1, near 1, far 2000.
std::shared_ptr<_FLDPERS>& global_perspective();

// Copy on write: the record itself when the caller is its only owner, a private copy when it
// is shared, a new zeroed record when there is none. Returns the writable record.
template <class T>
T* unshare(std::shared_ptr<T>& record) {
  if (!record) record = std::make_shared<T>();
  else if (record.use_count() != 1) record = std::make_shared<T>(*record);
  return record.get();
}

inline raw_camera_t* unshare_camera(std::shared_ptr<raw_camera_t>& camera) { return unshare(camera); }
inline _FLDPERS* unshare_perspective(std::shared_ptr<_FLDPERS>& perspective) { return unshare(perspective); }
inline D3DLIGHT9* unshare_light(std::shared_ptr<D3DLIGHT9>& light) { return unshare(light); }

}  // namespace tovrane::graphic
