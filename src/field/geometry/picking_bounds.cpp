// The pick ray through a screen point and the bounding boxes of meshes.
#include "field/geometry/picking_bounds.h"

#include <cfloat>

#include "device/d3d/d3d_application.h"
#include "device/objects/d3d_mesh.h"

namespace tovrane {
namespace {
// Turns a screen point into a ray and measures boxes around mesh vertices. Where boxes are
// gathered point by point, they start inverted, with minimum above maximum, and Widen stretches
// them over each position. The vertex buffer stays locked only while positions are read.
void SetInvertedBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) {
  *minimum = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
  *maximum = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void Widen(const D3DXVECTOR3& point, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) {
  // The first point replaces both inverted corners, so no special case is needed for it.
  D3DXVec3Minimize(minimum, minimum, &point);
  D3DXVec3Maximize(maximum, maximum, &point);
}
}  // namespace

int ScreenToRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction, const float x, const float y, const RECT* rect) {
  const D3DApplication* app = GetD3DApplication();
  const double width = app->present_parameters.BackBufferWidth;
  const double height = app->present_parameters.BackBufferHeight;
  RECT area{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  if (rect != nullptr) area = *rect;
  const double sx = (area.right - area.left) / width;
  const double sy = (area.bottom - area.top) / height;
  // The ratios cancel out to the rectangle's own size, cut to whole pixels. With a back buffer
  // 1280 wide and a rectangle 640 wide, sx is 0.5 and extent_x 640, so x = 320 gives 0 before the
  // projection is applied, the middle. Width and height must not be 0.
  const auto extent_x = static_cast<float>(static_cast<std::int64_t>(width * sx));
  const auto extent_y = static_cast<float>(static_cast<std::int64_t>(height * sy));
  const float vx = (2.0f * x / extent_x - 1.0f) / app->projection._11;
  // Negated because screen y grows downwards and view y upwards.
  const float vy = -(2.0f * y / extent_y - 1.0f) / app->projection._22;
  D3DXMATRIX world_view;
  D3DXMatrixMultiply(&world_view, &app->world, &app->view);
  D3DXMATRIX m;
  // The inverse includes the world matrix, so the ray comes out in the space of the model that
  // matrix places.
  D3DXMatrixInverse(&m, nullptr, &world_view);
  // This turns the view vector (vx, vy, 1) by the inverse; the bare third-row terms are its z of
  // 1. The fourth row, used for the origin, is the eye's position.
  direction->x = vx * m._11 + vy * m._21 + m._31;
  direction->y = vx * m._12 + vy * m._22 + m._32;
  direction->z = vx * m._13 + vy * m._23 + m._33;
  *origin = D3DXVECTOR3(m._41, m._42, m._43);
  return 1;
}

HRESULT ComputeMeshBoundingBox(ID3DXMesh* mesh, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum,
                               const D3DXMATRIX* matrix) {
  void* data = nullptr;
  const HRESULT locked = mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
  // A failed lock leaves the caller's box untouched here, unlike in ComputeIndexedBoundingBox.
  if (FAILED(locked)) return locked;
  const DWORD count = mesh->GetNumVertices();
  const DWORD stride = mesh->GetNumBytesPerVertex();
  if (matrix == nullptr) {
    const HRESULT result =
        D3DXComputeBoundingBox(static_cast<const D3DXVECTOR3*>(data), count, stride, minimum, maximum);
    mesh->UnlockVertexBuffer();
    return result;
  }
  SetInvertedBox(minimum, maximum);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (DWORD i = 0; i < count; ++i) {
    D3DXVECTOR3 point;
    // Reading at the start of each stride requires the position to be the first element of the
    // vertex.
    D3DXVec3TransformCoord(&point, reinterpret_cast<const D3DXVECTOR3*>(bytes + i * stride), matrix);
    Widen(point, minimum, maximum);
  }
  mesh->UnlockVertexBuffer();
  return locked;
}

HRESULT ComputeIndexedBoundingBox(const D3DMesh* container, const std::uint32_t* indices, const std::uint32_t count,
                                  D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) {
  SetInvertedBox(minimum, maximum);
  ID3DXMesh* mesh = container->mesh();
  void* data = nullptr;
  const HRESULT locked = mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
  if (FAILED(locked)) return locked;
  const DWORD stride = mesh->GetNumBytesPerVertex();
  const DWORD vertices = mesh->GetNumVertices();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Repeated indices don't change the box. If every index is skipped, it stays inverted although
  // the result reports success.
  for (std::uint32_t i = 0; i < count; ++i) {
    // An index past the mesh's vertices names no position; reading it would leave the buffer.
    if (indices[i] >= vertices) continue;
    Widen(*reinterpret_cast<const D3DXVECTOR3*>(bytes + indices[i] * stride), minimum, maximum);
  }
  mesh->UnlockVertexBuffer();
  return locked;
}
}  // namespace tovrane
