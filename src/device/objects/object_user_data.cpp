// The program's own data objects in a model file: at the top level the transform record (the
// object's base matrix) and the animation event records; inside a mesh the material names.
// Every read stays within the locked bytes; a record too short for what it states is ignored.
#include <cstring>
#include <string_view>
#include <vector>

#include "device/objects/allocate_hierarchy.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

// The locked bytes of a data object, read front to back.
class LockedBytes {
 public:
  explicit LockedBytes(ID3DXFileData* data) : data_(data) {
    LPCVOID bytes = nullptr;
    SIZE_T size = 0;
    locked_ = SUCCEEDED(data_->Lock(&size, &bytes));
    if (locked_) at_ = static_cast<const BYTE*>(bytes), left_ = size;
  }
  ~LockedBytes() {
    if (locked_) data_->Unlock();
  }
  LockedBytes(const LockedBytes&) = delete;
  LockedBytes& operator=(const LockedBytes&) = delete;

  std::size_t left() const { return left_; }
  bool Read(void* out, const std::size_t bytes) {
    if (bytes > left_) return false;
    std::memcpy(out, at_, bytes);
    at_ += bytes;
    left_ -= bytes;
    return true;
  }
  bool String(std::string_view& text) {
    const void* const nul = left_ ? std::memchr(at_, 0, left_) : nullptr;
    if (!nul) return false;
    text = std::string_view(reinterpret_cast<const char*>(at_), static_cast<std::size_t>(static_cast<const BYTE*>(nul) - at_));
    at_ += text.size() + 1;
    left_ -= text.size() + 1;
    return true;
  }

 private:
  ID3DXFileData* data_;
  bool locked_ = false;
  const BYTE* at_ = nullptr;
  std::size_t left_ = 0;
};

GUID TypeOf(ID3DXFileData* data) {
  GUID type{};
  data->GetType(&type);
  return type;
}

// Scaling x rotation about Y x about X x about Z x translation, angles in degrees.
void ReadTransform(ID3DXFileData* data, D3DXMATRIX& base) {
  LockedBytes in(data);
  float v[9];
  if (!in.Read(v, sizeof(v))) return;
  D3DXMATRIX step;
  D3DXMatrixScaling(&base, v[0], v[1], v[2]);
  D3DXMatrixMultiply(&base, &base, D3DXMatrixRotationY(&step, v[4] * kRadiansPerDegree));
  D3DXMatrixMultiply(&base, &base, D3DXMatrixRotationX(&step, v[3] * kRadiansPerDegree));
  D3DXMatrixMultiply(&base, &base, D3DXMatrixRotationZ(&step, v[5] * kRadiansPerDegree));
  D3DXMatrixMultiply(&base, &base, D3DXMatrixTranslation(&step, v[6], v[7], v[8]));
}

HRESULT ReadEvents(ID3DXFileData* data, D3DObject& object) {
  LockedBytes in(data);
  std::string_view set_name;
  std::uint32_t playback = 0, count = 0;
  if (!in.String(set_name) || !in.Read(&playback, 4) || !in.Read(&count, 4) || count > in.left() / 12) return S_OK;
  std::vector<D3DObjectEventEntry> events(count);
  for (D3DObjectEventEntry& event : events) in.Read(&event, 12);
  return object.AddEventRecord(std::string(set_name), playback, events);
}

}  // namespace

HRESULT D3DObjLoadUserData::LoadTopLevelData(ID3DXFileData* data) {
  const GUID type = TypeOf(data);
  if (type == ObjectTransformTemplateId) {
    ReadTransform(data, object_->base_matrix);
  } else if (type == AnimationEventsTemplateId) {
    return ReadEvents(data, *object_);
  }
  return S_OK;
}

// "MeshMaterialName" data names the first materials in order, as far as its names go.
HRESULT D3DObjLoadUserData::LoadMeshChildData(D3DXMESHCONTAINER* container, ID3DXFileData* data) {
  if (!(TypeOf(data) == MeshMaterialNameTemplateId)) return S_OK;
  D3DMesh* const mesh = static_cast<D3DMesh*>(container);
  LockedBytes in(data);
  std::uint32_t count = 0;
  if (!in.Read(&count, 4)) {
    LogPrintfA("%s: %s", "D3DObjLoadUserData::LoadMeshChildData", GetHResultText(E_FAIL));
    return E_FAIL;
  }
  const std::size_t names = std::min<std::size_t>(count, mesh->material_names.size());
  for (std::size_t i = 0; i < names; ++i) {
    std::string_view name;
    if (!in.String(name)) break;
    mesh->material_names[i] = std::string(name);
  }
  return S_OK;
}

}  // namespace tovrane
