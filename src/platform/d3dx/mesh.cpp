// The D3DX mesh: vertices and indices in the device's buffers (pools and usages from the
// mesh options), an attribute per face and, once sorted, an attribute table; drawing by
// subset, clones into other vertex layouts and the in-place attribute sort.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <numeric>

#include "platform/d3dx/com_object.h"
#include "platform/d3dx/d3dx9_mesh.h"
#include "platform/d3dx/mesh_adjacency.h"
#include "platform/d3dx/mesh_vertices.h"

namespace platform::d3dx {
namespace {

// A failing value here makes CreateBuffers return it before it asks the device for anything; S_OK
// lets creation go ahead. SetMeshCreationFailure at the end of the file sets it, and it stays in
// force until set again.
std::atomic<HRESULT> g_creation_failure{S_OK};

inline constexpr IID IID_ID3DXBaseMesh = {0x7ED943DD, 0x52E8, 0x40B5, {0xA8, 0xD8, 0x76, 0x68, 0x5C, 0x40, 0x63, 0x30}};
inline constexpr IID IID_ID3DXMesh = {0x4020E5C2, 0x1403, 0x4929, {0x88, 0x3F, 0xE2, 0xE8, 0x49, 0xFA, 0xC1, 0x95}};

// The caller passes the option bits of one buffer, vertex or index, so both share this choice.
// System memory wins when both bits are set, and neither bit means the default pool.
D3DPOOL PoolOf(const DWORD options, const DWORD system, const DWORD managed) {
  if (options & system) return D3DPOOL_SYSTEMMEM;
  if (options & managed) return D3DPOOL_MANAGED;
  return D3DPOOL_DEFAULT;
}

// The three parameters are the bits that differ between vertex and index buffers; the options
// tested by name below apply to both alike.
DWORD UsageOf(const DWORD options, const DWORD write_only, const DWORD dynamic, const DWORD software) {
  DWORD usage = 0;
  if (options & write_only) usage |= D3DUSAGE_WRITEONLY;
  if (options & dynamic) usage |= D3DUSAGE_DYNAMIC;
  if (options & software) usage |= D3DUSAGE_SOFTWAREPROCESSING;
  if (options & D3DXMESH_DONOTCLIP) usage |= D3DUSAGE_DONOTCLIP;
  if (options & D3DXMESH_POINTS) usage |= D3DUSAGE_POINTS;
  if (options & D3DXMESH_RTPATCHES) usage |= D3DUSAGE_RTPATCHES;
  if (options & D3DXMESH_NPATCHES) usage |= D3DUSAGE_NPATCHES;
  return usage;
}

// Takes the pointer by reference so that it can be nulled, and accepts null, which the destructor
// needs for buffers that were not created.
template <class T>
void ReleaseInto(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// A mesh comes to life in two steps: the constructor records the layout and counts, then
// CreateBuffers allocates, since only the latter can report failure. Faces are kept in three
// places that must stay in the same order: the index buffer, attributes_ and, when filled, table_.
// DrawSubset draws from table_ if it has entries and otherwise scans attributes_. Vertices are not
// reordered by any method here.
class Mesh final : public ComObject<ID3DXMesh> {
 public:
  // Every face starts with attribute 0 and the table starts empty, so a new mesh draws as the
  // single subset 0. The layout must already carry its stride, which CreateMeshWithLayout computes
  // beforehand.
  Mesh(IDirect3DDevice9* device, const DWORD options, VertexLayout layout, const DWORD faces, const DWORD vertices)
      : device_(device), options_(options), layout_(std::move(layout)), faces_(faces), vertices_(vertices),
        attributes_(faces, 0) {
    device_->AddRef();
    fvf_ = FvfFromElements(layout_.elements);
  }
  // The buffers may still be null if CreateBuffers failed, and the declaration is null unless
  // BindStreams had to make one. The device goes last, after the objects it created.
  ~Mesh() override {
    ReleaseInto(declaration_);
    ReleaseInto(indices_);
    ReleaseInto(vertex_buffer_);
    device_->Release();
  }

  // If the vertex buffer succeeds and the index buffer fails, the first stays in its member for
  // the destructor to release. The size products are 32-bit; CreateMeshWithLayout has checked the
  // limits that keep them from wrapping.
  HRESULT CreateBuffers() {
    const HRESULT forced = g_creation_failure.load();
    if (FAILED(forced)) return forced;
    HRESULT hr = device_->CreateVertexBuffer(
        vertices_ * layout_.stride,
        UsageOf(options_, D3DXMESH_VB_WRITEONLY, D3DXMESH_VB_DYNAMIC, D3DXMESH_VB_SOFTWAREPROCESSING), fvf_,
        PoolOf(options_, D3DXMESH_VB_SYSTEMMEM, D3DXMESH_VB_MANAGED), &vertex_buffer_, nullptr);
    if (FAILED(hr)) return hr;
    // This option bit alone decides the index width, and every method that touches raw indices
    // tests it again, so options_ must not change once the buffer exists.
    const bool wide = (options_ & D3DXMESH_32BIT) != 0;
    hr = device_->CreateIndexBuffer(
        faces_ * 3 * (wide ? 4 : 2),
        UsageOf(options_, D3DXMESH_IB_WRITEONLY, D3DXMESH_IB_DYNAMIC, D3DXMESH_IB_SOFTWAREPROCESSING),
        wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, PoolOf(options_, D3DXMESH_IB_SYSTEMMEM, D3DXMESH_IB_MANAGED),
        &indices_, nullptr);
    return hr;
  }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    return Answer(riid, object, {&IID_ID3DXBaseMesh, &IID_ID3DXMesh});
  }

  // ID3DXBaseMesh
  HRESULT DrawSubset(DWORD attribute) override;
  DWORD GetNumFaces() override { return faces_; }
  DWORD GetNumVertices() override { return vertices_; }
  DWORD GetFVF() override { return fvf_; }
  HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override {
    if (!declaration) return D3DERR_INVALIDCALL;
    std::copy(layout_.elements.begin(), layout_.elements.end(), declaration);
    // layout_.elements is stored without its end marker, so the marker is added here; the caller's
    // array needs room for one entry more than the layout has.
    declaration[layout_.elements.size()] = D3DDECL_END();
    return D3D_OK;
  }
  DWORD GetNumBytesPerVertex() override { return layout_.stride; }
  DWORD GetOptions() override { return options_; }
  HRESULT GetDevice(IDirect3DDevice9** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    // The reference belongs to the caller, who must release it.
    device_->AddRef();
    *device = device_;
    return D3D_OK;
  }
  HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** clone) override {
    // The stride is left 0 because CreateMeshWithLayout works it out from the elements.
    return CloneLayout(options, VertexLayout{ElementsFromFvf(fvf), 0}, device, clone);
  }
  HRESULT CloneMesh(DWORD options, const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* device,
                    ID3DXMesh** clone) override {
    if (!declaration) return D3DERR_INVALIDCALL;
    return CloneLayout(options, VertexLayout{ElementsOf(declaration), 0}, device, clone);
  }
  HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** buffer) override { return HandOut(vertex_buffer_, buffer); }
  HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** buffer) override { return HandOut(indices_, buffer); }
  // Offset and size 0 lock the whole buffer. The caller's flags go through unchanged.
  HRESULT LockVertexBuffer(DWORD flags, LPVOID* data) override { return vertex_buffer_->Lock(0, 0, data, flags); }
  HRESULT UnlockVertexBuffer() override { return vertex_buffer_->Unlock(); }
  HRESULT LockIndexBuffer(DWORD flags, LPVOID* data) override { return indices_->Lock(0, 0, data, flags); }
  HRESULT UnlockIndexBuffer() override { return indices_->Unlock(); }
  // Either pointer may be null, but not both: a caller can ask for the size first, then pass an
  // array with room for that many ranges. The size is written but not read, so it does not limit
  // the copy.
  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) override {
    if (!table && !size) return D3DERR_INVALIDCALL;
    if (size) *size = static_cast<DWORD>(table_.size());
    if (table) std::copy(table_.begin(), table_.end(), table);
    return D3D_OK;
  }

  HRESULT GenerateAdjacency(FLOAT epsilon, DWORD* adjacency) override;

  // ID3DXMesh
  HRESULT LockAttributeBuffer(DWORD, DWORD** data) override {
    if (!data) return D3DERR_INVALIDCALL;
    *data = attributes_.data();
    return D3D_OK;
  }
  HRESULT UnlockAttributeBuffer() override { return D3D_OK; }
  HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacency_in, DWORD* adjacency_out, DWORD* face_remap,
                          ID3DXBuffer** vertex_remap) override;
  // Replaces the table without moving faces or touching attributes_. From then on DrawSubset draws
  // the ranges given here; an empty table sends it back to scanning the attributes.
  HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD size) override {
    if (!table && size != 0) return D3DERR_INVALIDCALL;
    table_.assign(table, table + size);
    return D3D_OK;
  }

 private:
  template <class T>
  static HRESULT HandOut(T* object, T** out) {
    if (!out) return D3DERR_INVALIDCALL;
    object->AddRef();
    *out = object;
    return D3D_OK;
  }

  HRESULT BindStreams();
  HRESULT CloneLayout(DWORD options, VertexLayout layout, IDirect3DDevice9* device, ID3DXMesh** clone);
  HRESULT CopyIndicesInto(Mesh& target);
  void BuildAttributeTable();

  IDirect3DDevice9* device_;
  DWORD options_;
  VertexLayout layout_;
  DWORD fvf_ = 0;
  DWORD faces_;
  DWORD vertices_;
  IDirect3DVertexBuffer9* vertex_buffer_ = nullptr;
  IDirect3DIndexBuffer9* indices_ = nullptr;
  IDirect3DVertexDeclaration9* declaration_ = nullptr;
  // One entry per face, in index buffer order.
  std::vector<DWORD> attributes_;
  // Empty until the mesh is sorted, given a table or cloned from a mesh that has one.
  std::vector<D3DXATTRIBUTERANGE> table_;
};

HRESULT Mesh::BindStreams() {
  HRESULT hr = device_->SetStreamSource(0, vertex_buffer_, 0, layout_.stride);
  if (SUCCEEDED(hr)) hr = device_->SetIndices(indices_);
  if (FAILED(hr)) return hr;
  // A layout with an FVF code needs no declaration object. A code of 0 selects the declaration
  // path, where the object is made on first use and kept until the mesh is destroyed.
  if (fvf_ != 0) return device_->SetFVF(fvf_);
  if (!declaration_) {
    std::vector<D3DVERTEXELEMENT9> elements = layout_.elements;
    // CreateVertexDeclaration reads up to the end marker, which the stored elements lack.
    elements.push_back(D3DDECL_END());
    hr = device_->CreateVertexDeclaration(elements.data(), &declaration_);
    if (FAILED(hr)) return hr;
  }
  return device_->SetVertexDeclaration(declaration_);
}

// An attribute that no face carries draws nothing and still returns D3D_OK, with the streams
// bound. The first failing draw call ends the loop and its result is returned.
HRESULT Mesh::DrawSubset(const DWORD attribute) {
  const HRESULT hr = BindStreams();
  if (FAILED(hr)) return hr;
  if (!table_.empty()) {
    for (const D3DXATTRIBUTERANGE& range : table_) {
      // Several ranges may carry the same attribute, so the loop goes on after a match. Empty
      // ranges are skipped rather than sent to the device.
      if (range.AttribId != attribute || range.FaceCount == 0 || range.VertexCount == 0) continue;
      const HRESULT drawn = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, range.VertexStart, range.VertexCount,
                                                         range.FaceStart * 3, range.FaceCount);
      if (FAILED(drawn)) return drawn;
    }
    return D3D_OK;
  }
  // Without a table, neighbouring faces of the subset are joined into one call. With attributes 0,
  // 0, 1, 0, subset 0 takes two calls: two faces from index 0, then one face from index 9. The
  // vertex span is unknown here, so each call names all the vertices.
  for (DWORD face = 0; face < faces_;) {
    if (attributes_[face] != attribute) {
      ++face;
      continue;
    }
    DWORD end = face;
    while (end < faces_ && attributes_[end] == attribute) ++end;
    const HRESULT drawn =
        device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertices_, face * 3, end - face);
    if (FAILED(drawn)) return drawn;
    face = end;
  }
  return D3D_OK;
}

// Reduces each corner to the key of its position, then matches edges by those keys, so faces meet
// across vertices that differ only in normal or texture coordinates. The output needs three
// entries per face.
HRESULT Mesh::GenerateAdjacency(const FLOAT epsilon, DWORD* adjacency) {
  if (!adjacency) return D3DERR_INVALIDCALL;
  const D3DVERTEXELEMENT9* const position = FindElement(layout_.elements, D3DDECLUSAGE_POSITION, 0);
  // The copy below takes 12 bytes per vertex, so a position of another type is refused.
  if (!position || position->Type != D3DDECLTYPE_FLOAT3) return D3DERR_INVALIDCALL;
  std::vector<float> positions(std::size_t{vertices_} * 3);
  void* vertices = nullptr;
  HRESULT hr = vertex_buffer_->Lock(0, 0, &vertices, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  for (std::size_t v = 0; v < vertices_; ++v)
    std::memcpy(&positions[v * 3], static_cast<const BYTE*>(vertices) + v * layout_.stride + position->Offset, 12);
  // The positions are copied out by now, so the buffer need not stay locked during the grouping.
  vertex_buffer_->Unlock();
  const std::vector<DWORD> keys = PositionKeys(positions, epsilon);
  std::vector<DWORD> corners(std::size_t{faces_} * 3);
  void* indices = nullptr;
  hr = indices_->Lock(0, 0, &indices, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  const bool wide = (options_ & D3DXMESH_32BIT) != 0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    // Keys are vertex numbers below the vertex count. A corner out of range gets the count plus
    // its own slot, a value no other corner can have: with 100 vertices, slot 7 gets 107.
    const DWORD index = wide ? static_cast<const DWORD*>(indices)[i] : static_cast<const WORD*>(indices)[i];
    // A corner past the vertices shares no edge with anything.
    corners[i] = index < vertices_ ? keys[index] : static_cast<DWORD>(vertices_ + i);
  }
  indices_->Unlock();
  const std::vector<DWORD> found = AdjacencyOfCorners(corners);
  std::copy(found.begin(), found.end(), adjacency);
  return D3D_OK;
}

// Makes a mesh of the same size in the new layout, converts the vertices, then copies indices,
// attributes and table. The clone pointer stays null unless every step succeeds.
HRESULT Mesh::CloneLayout(const DWORD options, VertexLayout layout, IDirect3DDevice9* device, ID3DXMesh** clone) {
  if (!clone) return D3DERR_INVALIDCALL;
  *clone = nullptr;
  ID3DXMesh* made = nullptr;
  HRESULT hr = CreateMeshWithLayout(faces_, vertices_, options, std::move(layout), device, &made);
  if (FAILED(hr)) return hr;
  // The cast holds because CreateMeshWithLayout makes no other class than Mesh.
  Mesh* const target = static_cast<Mesh*>(made);
  void* source = nullptr;
  void* destination = nullptr;
  hr = vertex_buffer_->Lock(0, 0, &source, D3DLOCK_READONLY);
  if (SUCCEEDED(hr)) {
    hr = target->vertex_buffer_->Lock(0, 0, &destination, 0);
    if (SUCCEEDED(hr)) {
      ConvertVertices(layout_, static_cast<const BYTE*>(source), target->layout_, static_cast<BYTE*>(destination),
                      vertices_);
      target->vertex_buffer_->Unlock();
    }
    vertex_buffer_->Unlock();
  }
  if (SUCCEEDED(hr)) hr = CopyIndicesInto(*target);
  if (FAILED(hr)) {
    // Gives up the half-filled mesh, which the caller has not been shown.
    made->Release();
    return hr;
  }
  // Faces and vertices keep their order in a clone, so attributes and ranges carry over unchanged.
  target->attributes_ = attributes_;
  target->table_ = table_;
  *clone = made;
  return D3D_OK;
}

// Copies one index at a time because the two meshes may differ in width. Narrowing loses nothing
// for an index that names a vertex: CreateMeshWithLayout refuses a 16-bit mesh of more than 0xFFFF
// vertices.
HRESULT Mesh::CopyIndicesInto(Mesh& target) {
  void* source = nullptr;
  void* destination = nullptr;
  HRESULT hr = indices_->Lock(0, 0, &source, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  hr = target.indices_->Lock(0, 0, &destination, 0);
  if (SUCCEEDED(hr)) {
    const bool from_wide = (options_ & D3DXMESH_32BIT) != 0;
    const bool to_wide = (target.options_ & D3DXMESH_32BIT) != 0;
    const std::size_t count = static_cast<std::size_t>(faces_) * 3;
    for (std::size_t i = 0; i < count; ++i) {
      const DWORD index = from_wide ? static_cast<const DWORD*>(source)[i] : static_cast<const WORD*>(source)[i];
      if (to_wide) {
        static_cast<DWORD*>(destination)[i] = index;
      } else {
        static_cast<WORD*>(destination)[i] = static_cast<WORD>(index);
      }
    }
    target.indices_->Unlock();
  }
  indices_->Unlock();
  return hr;
}

// Of the flags only D3DXMESHOPT_ATTRSORT has an effect; without it the order stays as it is, and
// the remap and adjacency are still written. Vertices stay in place, so vertex_remap comes back
// null.
HRESULT Mesh::OptimizeInplace(const DWORD flags, const DWORD* adjacency_in, DWORD* adjacency_out, DWORD* face_remap,
                              ID3DXBuffer** vertex_remap) {
  if (vertex_remap) *vertex_remap = nullptr;
  // order[new] is the old face and new_place[old] the new one. Attributes 2, 0, 1 give order 1, 2,
  // 0 and new_place 2, 0, 1. The stable sort keeps faces of one attribute in their earlier order.
  std::vector<DWORD> order(faces_);
  std::iota(order.begin(), order.end(), 0);
  if (flags & D3DXMESHOPT_ATTRSORT)
    std::stable_sort(order.begin(), order.end(), [&](DWORD a, DWORD b) { return attributes_[a] < attributes_[b]; });
  // Faces move: indices and attributes follow, and adjacency names the faces' new places.
  void* data = nullptr;
  const HRESULT hr = indices_->Lock(0, 0, &data, 0);
  if (FAILED(hr)) return hr;
  const bool wide = (options_ & D3DXMESH_32BIT) != 0;
  const std::size_t width = wide ? 4 : 2;
  // Faces are written back over the buffer they come from, so they must be read from a copy; the
  // same goes for the attributes.
  std::vector<BYTE> old(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + faces_ * 3 * width);
  std::vector<DWORD> old_attributes = attributes_;
  std::vector<DWORD> new_place(faces_);
  for (DWORD f = 0; f < faces_; ++f) {
    std::memcpy(static_cast<BYTE*>(data) + f * 3 * width, old.data() + order[f] * 3 * width, 3 * width);
    attributes_[f] = old_attributes[order[f]];
    new_place[order[f]] = f;
  }
  // Must come before BuildAttributeTable, which locks this buffer again.
  indices_->Unlock();
  if (face_remap) std::copy(order.begin(), order.end(), face_remap);
  if (adjacency_in && adjacency_out) {
    // The copy lets the caller pass the same array for input and output.
    std::vector<DWORD> adjacency(adjacency_in, adjacency_in + faces_ * 3);
    for (DWORD f = 0; f < faces_; ++f) {
      for (int e = 0; e < 3; ++e) {
        const DWORD neighbour = adjacency[order[f] * 3 + e];
        // Any value that is not a face, the open-edge marker included, becomes the open-edge
        // marker.
        adjacency_out[f * 3 + e] = neighbour < faces_ ? new_place[neighbour] : 0xFFFFFFFFu;
      }
    }
  }
  if (flags & D3DXMESHOPT_ATTRSORT) BuildAttributeTable();
  return D3D_OK;
}

// One range per run of equal attributes, with the span of vertices its faces use.
void Mesh::BuildAttributeTable() {
  // Cleared before the lock, so a failed lock leaves no stale ranges and DrawSubset scans the
  // attributes instead.
  table_.clear();
  void* data = nullptr;
  if (FAILED(indices_->Lock(0, 0, &data, D3DLOCK_READONLY))) return;
  const bool wide = (options_ & D3DXMESH_32BIT) != 0;
  auto index = [&](std::size_t i) -> DWORD {
    return wide ? static_cast<const DWORD*>(data)[i] : static_cast<const WORD*>(data)[i];
  };
  for (DWORD f = 0; f < faces_; ++f) {
    if (table_.empty() || table_.back().AttribId != attributes_[f])
      table_.push_back({attributes_[f], f, 0, 0xFFFFFFFFu, 0});
    D3DXATTRIBUTERANGE& range = table_.back();
    ++range.FaceCount;
    // VertexStart and VertexCount are turned back into a lowest and highest index, widened by this
    // face, and stored again. Face 4, 5, 6 gives start 4 and count 3; adding face 5, 6, 9 keeps
    // start 4 and makes the count 6. A new range starts with the greatest possible low, so its
    // first corner replaces it.
    DWORD low = range.VertexStart, high = range.VertexCount == 0 ? 0 : range.VertexStart + range.VertexCount - 1;
    for (int c = 0; c < 3; ++c) {
      low = std::min(low, index(f * 3 + c));
      high = std::max(high, index(f * 3 + c));
    }
    range.VertexStart = low;
    range.VertexCount = high - low + 1;
  }
  indices_->Unlock();
}

}  // namespace

// Every mesh in this file is made here, so the limits that Mesh relies on are checked in this one
// place. The mesh pointer is nulled before anything else can fail.
HRESULT CreateMeshWithLayout(const DWORD faces, const DWORD vertices, const DWORD options, VertexLayout layout,
                             IDirect3DDevice9* device, ID3DXMesh** mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  if (!device || faces == 0 || vertices == 0 || layout.elements.empty() || !ElementsValid(layout.elements))
    return D3DERR_INVALIDCALL;
  layout.stride = StrideOf(layout.elements);
  // With 16-bit indices, 0xFFFF vertices make 0xFFFE the highest index. At 0x0FFFFFFF faces of 12
  // bytes the index buffer takes 0xBFFFFFF4 bytes, which still fits in 32 bits. The vertex size is
  // multiplied in 64 bits so that an oversized product is seen instead of wrapping.
  if ((!(options & D3DXMESH_32BIT) && vertices > 0xFFFF) || faces > 0x0FFFFFFFu ||
      static_cast<std::uint64_t>(vertices) * layout.stride > 0xFFFFFFFFu)
    return D3DERR_INVALIDCALL;
  Mesh* const made = new (std::nothrow) Mesh(device, options, std::move(layout), faces, vertices);
  if (!made) return E_OUTOFMEMORY;
  const HRESULT hr = made->CreateBuffers();
  if (FAILED(hr)) {
    made->Release();
    return hr;
  }
  *mesh = made;
  return D3D_OK;
}

}  // namespace platform::d3dx

HRESULT D3DXCreateMesh(const DWORD face_count, const DWORD vertex_count, const DWORD options,
                       const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* device, ID3DXMesh** mesh) {
  // A null declaration must be caught before ElementsOf walks it, and the output is nulled as on
  // the other failures.
  if (!declaration) {
    if (mesh) *mesh = nullptr;
    return D3DERR_INVALIDCALL;
  }
  return platform::d3dx::CreateMeshWithLayout(face_count, vertex_count, options,
                                              {platform::d3dx::ElementsOf(declaration), 0}, device, mesh);
}

HRESULT D3DXCreateMeshFVF(const DWORD face_count, const DWORD vertex_count, const DWORD options, const DWORD fvf,
                          IDirect3DDevice9* device, ID3DXMesh** mesh) {
  return platform::d3dx::CreateMeshWithLayout(face_count, vertex_count, options,
                                              {platform::d3dx::ElementsFromFvf(fvf), 0}, device, mesh);
}

namespace platform::test {
// Passing S_OK turns the forced failure off again.
void SetMeshCreationFailure(const HRESULT failure) { d3dx::g_creation_failure = failure; }
}  // namespace platform::test
