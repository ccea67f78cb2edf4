// Loading a collision mesh: the .x file read whole, its meshes merged into one D3DX mesh, and
// the face and outline information built from its indices, adjacency and positions. Every
// failure is one trace line naming the step in progress.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/engine_strings.h"
#include "device/d3d/d3d_application.h"
#include "device/objects/d3d_object.h"
#include "field/collision/collision_mesh.h"
#include "platform/kernel/local_memory.h"
#include "tlib/files/file_load.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

void Trace(const char* message) { LogPrintfA("Collision: %s: %s", CollisionStepLabel(), message); }

HRESULT TraceResult(const HRESULT hr) {
  Trace(GetHResultText(hr));
  return hr;
}

void Normalize(D3DXVECTOR3& v) { D3DXVec3Normalize(&v, &v); }

// The height is dropped before normalising, so a sloping edge still gives a horizontal direction
// of unit length.
D3DXVECTOR3 Horizontal(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
  D3DXVECTOR3 d(to.x - from.x, 0.0f, to.z - from.z);
  Normalize(d);
  return d;
}

// Files may hold several vertices at one position, so different indices can mean the same outline
// point. The positions must match exactly.
bool SamePoint(const CollisionMesh& mesh, const WORD a, const WORD b) {
  return a == b || mesh.positions[a] == mesh.positions[b];
}

HRESULT CopyIndices(CollisionMesh& mesh, ID3DXMesh* source, const DWORD faces, const DWORD vertices) {
  void* data = nullptr;
  HRESULT hr = source->LockIndexBuffer(D3DLOCK_READONLY, &data);
  if (FAILED(hr)) return TraceResult(hr);
  // The buffer holds 16-bit or 32-bit indices depending on the mesh options; reading it at the
  // wrong width would scramble the faces.
  const bool wide = (source->GetOptions() & D3DXMESH_32BIT) != 0;
  mesh.indices.resize(std::size_t{faces} * 3);
  bool valid = true;
  for (std::size_t i = 0; i < mesh.indices.size(); ++i) {
    const DWORD index = wide ? static_cast<const DWORD*>(data)[i] : static_cast<const WORD*>(data)[i];
    // Indices are stored as WORDs, so one above 0xFFFF must fail: 65536 would be cut to 0 and name
    // another vertex. The loop runs on after a bad index, which leaves a single path to the
    // unlock.
    valid = valid && index < vertices && index <= 0xFFFF;
    mesh.indices[i] = static_cast<WORD>(index);
  }
  source->UnlockIndexBuffer();
  if (valid) return D3D_OK;
  // Indices come from outside data: one past the vertices would read beyond the positions.
  Trace("invalid mesh-data.");
  return E_FAIL;
}

// Fills the outline points of one loop, from outline edge k of face f.
void TraceOutlineLoop(CollisionMesh& mesh, const std::int32_t f, const int k, std::vector<bool>& marked) {
  const auto mark = [&](const std::int32_t face, const int edge) { marked[face * 3 + edge] = true; };
  // There is one flag per face edge, edge 1 of face 2 being flag 7. Marking the start edge is what
  // lets the walk below recognise that it has come round.
  mark(f, k);
  const WORD s = mesh.indices[f * 3 + k];
  // The edge runs from corner k to the one after it, wrapping from corner 2 to corner 0.
  WORD v = mesh.indices[f * 3 + (k + 1) % 3];
  OutlinePoint& start = mesh.outline[s];
  start.own_heading = static_cast<float>(HeadingXZ(mesh.faces[f].edge_normals[k]));
  start.outgoing_normal = mesh.faces[f].edge_normals[k];
  start.forward = Horizontal(mesh.positions[s], mesh.positions[v]);
  WORD previous = s;
  FaceEdge at{f, k};
  bool ran_out = false;
  for (;;) {
    const FaceEdge next = NextBoundaryEdge(mesh, at.face, at.edge, v);
    if (next.face < 0) {
      ran_out = true;
      break;
    }
    // A marked edge ends the walk. As each further pass marks a new edge, the loop cannot run
    // longer than there are edges.
    if (marked[next.face * 3 + next.edge]) break;
    mark(next.face, next.edge);
    const WORD c0 = mesh.indices[next.face * 3 + next.edge];
    const WORD c1 = mesh.indices[next.face * 3 + (next.edge + 1) % 3];
    // The walk goes on to the far end of the edge found. The test is by position because the next
    // face may name the shared point by another index.
    const WORD w = SamePoint(mesh, c0, v) ? c1 : c0;
    const OutlinePoint& before = mesh.outline[previous];
    OutlinePoint& point = mesh.outline[v];
    const D3DXVECTOR3& normal = mesh.faces[next.face].edge_normals[next.edge];
    // A vertex takes its incoming side from the outgoing side of the vertex before it, which must
    // therefore be filled already. The start vertex has to wait for its own until the walk is
    // over.
    point.incoming_heading = before.own_heading;
    point.incoming_normal = before.outgoing_normal;
    point.own_heading = static_cast<float>(HeadingXZ(normal));
    point.outgoing_normal = normal;
    point.back = D3DXVECTOR3(-before.forward.x, 0.0f, -before.forward.z);
    Normalize(point.back);
    point.forward = Horizontal(mesh.positions[v], mesh.positions[w]);
    previous = v;
    v = w;
    at = next;
  }
  // An open outline only gives a warning; the load continues with the points filled so far.
  if (!SamePoint(mesh, v, s)) Trace("warning: The outline is not going around.");
  if (ran_out) Trace("warning: The outline has run out.");
  const OutlinePoint& last = mesh.outline[previous];
  // Closes the loop: the last vertex's outgoing edge is the start's incoming one. If no further
  // edge was found, the last vertex is the start itself.
  start.incoming_heading = last.own_heading;
  start.incoming_normal = last.outgoing_normal;
  start.back = D3DXVECTOR3(-last.forward.x, 0.0f, -last.forward.z);
  Normalize(start.back);
}

// dot(outgoing normal, back); for a straight run (exactly 0) the two normals' dot when they
// oppose (an edge that doubles back).
float CornerValue(const OutlinePoint& p) {
  // The normal points into the area. At a square convex corner the previous edge also leads back
  // along it, giving 1; at an obstacle's square corner it gives -1; on a straight run the two are
  // perpendicular, giving 0.
  const float value = D3DXVec3Dot(&p.outgoing_normal, &p.back);
  if (value != 0.0f) return value;
  const float spike = D3DXVec3Dot(&p.outgoing_normal, &p.incoming_normal);
  return spike < 0.0f ? spike : 0.0f;
}

}  // namespace

// Returns a reference so that the loading steps can assign their own label. Only the pointer is
// kept, so the text must outlive its use, as string literals do.
const char*& CollisionStepLabel() {
  static const char* label = "Collision_Load: ";
  return label;
}

float WalkableNormalY() {
  // The float nearest to a quarter turn is slightly above it, so the cosine is about -4.4e-8 and
  // not 0. That lets a normal y of exactly 0 exceed it.
  static const float value = static_cast<float>(std::cos(1.5707963705062866));
  return value;
}

// Resets the marks without resizing them; their number is set by SetCollisionFromMesh.
void CollisionMesh::BeginSearch() {
  std::fill(marks.begin(), marks.end(), 0u);
  best_distance = 3.4028235e38f;
}

HRESULT Collision_Load(std::unique_ptr<CollisionMesh>& out, const char16_t* path) {
  CollisionStepLabel() = "Collision_Load: ";
  // The caller's mesh goes first, so after a failure the pointer is null and not the previous
  // mesh.
  out.reset();
  auto mesh = std::make_unique<CollisionMesh>();
  DWORD size = 0;
  BYTE* bytes = path ? LoadDataFile(reinterpret_cast<LPCWSTR>(path), &size, 0) : nullptr;
  if (bytes && size == 0) {  // an empty file reads nothing
    LocalFree(bytes);
    bytes = nullptr;
  }
  if (!bytes) {
    WCHAR text[data::format_buffer_32k];
    data::swprintf_32k(text, u"loading error. %s", path ? path : u"");
    LogPrintfW(u"Collision: %S: %s", CollisionStepLabel(), text);
    return E_FAIL;
  }
  ID3DXBuffer* material_buffer = nullptr;
  DWORD material_count = 0;
  ID3DXMesh* source = nullptr;
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  HRESULT hr = device ? D3DXLoadMeshFromXInMemory(bytes, size, D3DXMESH_SYSTEMMEM, device, nullptr, &material_buffer,
                                                  nullptr, &material_count, &source)
                      : E_FAIL;
  if (SUCCEEDED(hr)) {
    const D3DXMATERIAL* const materials =
        material_buffer ? static_cast<const D3DXMATERIAL*>(material_buffer->GetBufferPointer()) : nullptr;
    // The materials lie inside material_buffer, so they must be copied here before the buffer is
    // released below.
    hr = SetCollisionFromMesh(*mesh, source, materials, material_count);
    if (SUCCEEDED(hr)) out = std::move(mesh);
  }
  // Success and failure share this cleanup; the finished mesh holds copies and needs none of these
  // three.
  LocalFree(bytes);
  if (material_buffer) material_buffer->Release();
  if (source) source->Release();
  // The label names the last step entered, so a failure in CreatePointInfo is reported under that
  // name, after the step's own message.
  if (FAILED(hr)) Trace(GetHResultText(hr));
  return hr;
}

HRESULT SetCollisionFromMesh(CollisionMesh& mesh, ID3DXMesh* source, const D3DXMATERIAL* materials,
                             const DWORD material_count) {
  CollisionStepLabel() = "SetCollisionFromMesh: ";
  // Starts from an empty mesh, so nothing of an earlier load survives in a reused one.
  mesh = CollisionMesh{};
  const DWORD vertices = source->GetNumVertices();
  const DWORD faces = source->GetNumFaces();
  if (vertices == 0 || faces == 0) {
    Trace("invalid mesh-data.");
    return E_FAIL;
  }
  if (materials && material_count != 0) {
    mesh.materials.assign(materials, materials + material_count);
    // The names point into the loader's material buffer, which Collision_Load releases; kept, they
    // would dangle.
    for (D3DXMATERIAL& m : mesh.materials) m.pTextureFilename = nullptr;
  }
  HRESULT hr = CopyIndices(mesh, source, faces, vertices);
  if (FAILED(hr)) return hr;
  mesh.adjacency.resize(std::size_t{faces} * 3);
  // With a tolerance of 0, only vertices at exactly equal positions join faces. An edge without a
  // neighbour gets 0xFFFFFFFF, which is not below the face count and so reads as outline.
  hr = source->GenerateAdjacency(0.0f, mesh.adjacency.data());
  if (FAILED(hr)) return TraceResult(hr);
  // One word serves eight faces, rounded up: 9 faces need 2 words.
  mesh.marks.assign((std::size_t{faces} + 7) / 8, 0u);
  hr = ReadVertexElement(source, D3DDECLUSAGE_POSITION, 0, mesh.positions);
  if (FAILED(hr)) return TraceResult(hr);
  // The order matters: CreatePointInfo reads the edge normals that CreateFaceInfo fills.
  if (!CreateFaceInfo(mesh) || !CreatePointInfo(mesh)) return E_FAIL;
  return D3D_OK;
}

HRESULT ReadVertexElement(ID3DXMesh* source, const BYTE usage, const BYTE usage_index,
                          std::vector<D3DXVECTOR3>& out) {
  out.clear();
  const DWORD offset = GetVertexElementOffset(source, usage, usage_index);
  if (offset == 0xFFFFFFFFu) return E_FAIL;
  void* data = nullptr;
  const HRESULT hr = source->LockVertexBuffer(D3DLOCK_READONLY, &data);
  if (FAILED(hr)) return hr;
  const DWORD stride = source->GetNumBytesPerVertex();
  // The attributes are interleaved, so positions are picked out one by one: with stride 32 and
  // offset 12, vertex 2 starts at byte 76. The element must hold three floats.
  out.resize(source->GetNumVertices());
  for (std::size_t v = 0; v < out.size(); ++v)
    std::memcpy(&out[v], static_cast<const BYTE*>(data) + v * stride + offset, sizeof(D3DXVECTOR3));
  source->UnlockVertexBuffer();
  return D3D_OK;
}

bool CreateFaceInfo(CollisionMesh& mesh) {
  CollisionStepLabel() = "CreateFaceInfo: ";
  // The material list is required too, so a mesh file without materials fails to load here.
  if (mesh.indices.empty() || mesh.positions.empty() || mesh.materials.empty()) {
    Trace("error.");
    return false;
  }
  const std::int32_t count = mesh.FaceCount();
  mesh.centroids.resize(count);
  mesh.box_centres.resize(count);
  mesh.reach.resize(count);
  mesh.faces.resize(count);
  mesh.planes.resize(count);
  for (std::int32_t f = 0; f < count; ++f) {
    const D3DXVECTOR3 p[3] = {mesh.Corner(f, 0), mesh.Corner(f, 1), mesh.Corner(f, 2)};
    mesh.centroids[f] = (p[0] + p[1] + p[2]) * 0.33333334f;
    D3DXVECTOR3 low = p[0];
    D3DXVECTOR3 high = p[0];
    for (const D3DXVECTOR3& c : p) {
      D3DXVec3Minimize(&low, &low, &c);
      D3DXVec3Maximize(&high, &high, &c);
    }
    mesh.box_centres[f] = (low + high) * 0.5f;
    const float dx = high.x - low.x;
    const float dz = high.z - low.z;
    // The radius, seen from above, of a circle round the box centre that holds the whole face: a
    // box of 6 by 8 gives 5.
    mesh.reach[f] = 0.5f * std::sqrt(dx * dx + dz * dz);
    D3DXVECTOR3 e[3];
    FaceRecord& record = mesh.faces[f];
    for (int k = 0; k < 3; ++k) {
      // Runs backwards, from the next corner to corner k, so that (-z, x) points into a face wound
      // clockwise. For corners (0,0,0), (0,0,1), (1,0,0), edge 0 is (0,0,-1) and its normal
      // (1,0,0), toward the third corner.
      e[k] = p[k] - p[(k + 1) % 3];
      Normalize(e[k]);
      record.edge_normals[k] = D3DXVECTOR3(-e[k].z, 0.0f, e[k].x);
      Normalize(record.edge_normals[k]);
    }
    // Both edges are reversed, so the signs cancel and a face wound clockwise seen from above gets
    // a normal pointing up.
    D3DXVec3Cross(&record.normal, &e[0], &e[1]);
    Normalize(record.normal);
    D3DXPlaneFromPoints(&mesh.planes[f], &p[0], &p[1], &p[2]);
  }
  return true;
}

bool CreatePointInfo(CollisionMesh& mesh) {
  CollisionStepLabel() = "CreatePointInfo: ";
  const std::size_t faces = mesh.indices.size() / 3;
  if (mesh.positions.empty() || mesh.indices.empty() || mesh.adjacency.size() != faces * 3 ||
      mesh.faces.size() != faces) {
    Trace("error.");
    return false;
  }
  // Zeroes all vertices; those that no outline walk reaches keep these zeros and get a corner
  // value of 0.
  mesh.outline.assign(mesh.positions.size(), OutlinePoint{});
  mesh.BeginSearch();
  std::vector<bool> marked(faces * 3, false);
  for (std::int32_t f = 0; f < static_cast<std::int32_t>(faces); ++f) {
    for (int k = 0; k < 3; ++k) {
      // An area with holes has several separate outlines. The scan starts a walk at each outline
      // edge that no earlier walk has marked.
      if (mesh.Outline(f, k) && !marked[f * 3 + k]) TraceOutlineLoop(mesh, f, k, marked);
    }
  }
  // Runs after the walks, since the value needs both the incoming and the outgoing side of a
  // vertex.
  for (OutlinePoint& point : mesh.outline) point.corner = CornerValue(point);
  return true;
}

void InitCollisionMover(CollisionMover& mover, const D3DXVECTOR3& position, const float radius, const float height) {
  mover.position = position;
  mover.radius = radius;
  mover.height = height;
  // -1 is no valid face: the mover stands on no mesh until it is placed on one.
  mover.face = -1;
}

}  // namespace tovrane
