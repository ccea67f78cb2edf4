// The model object: its load through a field map, its motions by animation set name, its world
// matrix from the channels, its fade and its advance.
#include "field/objects/model_object.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "device/d3d/texture.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "field/map/field_map.h"
#include "field/model/model.h"
#include "field/objects/object_values.h"
#include "fieldbase/size_divisor.h"
#include "fieldbase/text/material_extend.h"
#include "platform/files/paths.h"
#include "tlib/files/file_names.h"
#include "tlib/releaser.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane::dunsoke {
namespace {

constexpr int kModelMeshFileKind = 20;
constexpr std::uint32_t kModelMeshOptions = 0x110;
constexpr double kMotionBlend = 0.2;
constexpr float kPi = 3.1415927f;

void IgnoreEvent(D3DObject*, const char*, const void*, void*) {}

}  // namespace

CModelObj::CModelObj() : CObject("dunsoke::CModelObj") {}

CModelObj::~CModelObj() = default;

CModel* CModelObj::model() const { return map_ ? map_->model() : nullptr; }

void CModelObj::Release() { map_.reset(); }

bool CModelObj::Load(const char16_t* path) {
  // The old map goes first, so a load that fails leaves the object without a model; the other
  // methods therefore test model() before using it.
  Release();
  auto* const map = new CFieldMap();
  // The divisor is a global setting that applies to this load only. It is put back to 1 before the
  // result is tested, so both the failing and the successful path restore it.
  SetTextureSizeDivisor(FieldSizeDivisor());
  const char16_t* const resolved =
      path && PathIsRelativeW(path) ? CreateFileName(ResourceFileNames, kModelMeshFileKind, path) : path;
  // Copied: the file-name buffer is reused by the loads below.
  const std::u16string full = resolved ? resolved : u"";
  std::unique_ptr<CXFileExtend> extension = load_material_extension(full.c_str());
  CModel* const loaded = map->Load(full.c_str(), extension.get(), nullptr, nullptr, true, kModelMeshOptions);
  extension.reset();
  SetTextureSizeDivisor(1);
  if (!loaded) {
    // No shared pointer owns the map yet, so the failing path has to release it by hand.
    map->Release();
    return false;
  }
  map_ = std::shared_ptr<CFieldMap>(map, smart_ptr::releaser_t{});
  loaded->flags &= static_cast<std::uint8_t>(~CMODEL_ANIMATE);
  return true;
}

void CModelObj::ClearMotion() { current_motion_.clear(); }

void CModelObj::SetMotion(const char* name, const bool loop, const double start_time) {
  requested_motion_ = BoundedMotionName(name ? name : "");
  if (CModel* const shown = model(); shown && shown->object()) {
    D3DObject* const object = shown->object();
    object->flags = (object->flags & ~D3DObjectEndBehaviourMask) | (loop ? 0u : D3DObjectHoldAtEnd);
  }
  // The negative time is a signal to Update: its absolute value becomes the start time of the new
  // motion, while the step is clamped to 0. A start time of 0.5 calls Update(-0.5), which switches
  // with start 0.5 and runs no track. If FOBJ_UPDATE is clear, the request waits for a later
  // Update.
  Update(-start_time);
}

double CModelObj::GetMotionLength(const char* name) {
  CModel* const shown = model();
  if (!shown || !shown->object()) return 0.0;
  D3DObject* const object = shown->object();
  // A null name passes on the index -1, the value that SwitchMotion treats as not found.
  const int index = name ? object->SetAnimationByName(name) : -1;
  return object->GetAnimationPeriod(index);
}

bool CModelObj::HasMotion(const char* name) {
  CModel* const shown = model();
  return shown && shown->object() && name && shown->object()->SetAnimationByName(name) >= 0;
}

// Needs a model with an object, which Update has checked. Asking again for the current motion does
// nothing; ClearMotion empties the current name, so the next Update starts the requested motion
// anew.
void CModelObj::SwitchMotion(const double start) {
  CModel* const shown = model();
  D3DObject* const object = shown->object();
  if (!object->controller || requested_motion_.empty() || current_motion_ == requested_motion_) return;
  const int index = object->SetAnimationByName(requested_motion_.c_str());
  if (index < 0) {
    LogPrintfW(u"%S: %S \"%s:%S\"", "D3DObject::SetAnimation", GetHResultText(E_FAIL),
               object->name.empty() ? u"(no name)" : object->name.c_str(), requested_motion_.c_str());
  } else {
    object->SetAnimation(index, kMotionBlend);
  }
  if (start > 0.0) shown->Update(start, nullptr);
  // Recorded even when the name was not found, so the failure is logged once per request and not
  // on every frame.
  current_motion_ = requested_motion_;
}

void CModelObj::Place() {
  CModel* const shown = model();
  const D3DXVECTOR3& scale = GetScale();
  D3DXMATRIX scaling;
  D3DXMatrixScaling(&scaling, scale.x * desc.scale, scale.y * desc.scale, scale.z * desc.scale);
  const D3DXVECTOR3& rotation = GetRotation();
  D3DXQUATERNION turn;
  // The half turn added to the yaw means that heading 0 places the model at a yaw of pi.
  D3DXQuaternionRotationYawPitchRoll(&turn, rotation.y + kPi, rotation.x, rotation.z);
  const D3DXVECTOR3 place = GetPosition() + GetOffset() + D3DXVECTOR3(0.0f, desc.y_offset, 0.0f);
  D3DXMATRIX affine;
  D3DXMatrixAffineTransformation(&affine, 1.0f, &GetPivot(), &turn, &place);
  // Row vectors apply the left matrix first: the model is scaled, then turned about the pivot,
  // then moved. The pivot is therefore measured in scaled units.
  shown->SetWorldMatrix(scaling * affine);
}

void CModelObj::Update(const double dt) {
  if (!(flags & FOBJ_UPDATE) || !model()) return;
  const double start = std::abs(dt);
  const double step = std::max(0.0, dt) * GetSpeed();
  RunTrack(step);
  // Fetched only after the track has run, since a pointer taken earlier could refer to a model
  // that a key has released.
  CModel* const shown = model();
  if (!shown || !shown->object()) return;  // a key released it
  D3DObject* const object = shown->object();
  SwitchMotion(start);
  object->event_callback = IgnoreEvent;
  object->event_user = this;
  Place();
  // The alpha byte travels as a value inside the visitor's pointer argument; it is not an address.
  const std::intptr_t alpha = ChannelByte(GetColor().a);
  object->ForEachMeshContainer(object->root, D3DMesh::VertexAlphaVisitor, reinterpret_cast<void*>(alpha));
  // Comes last so that the model advances with the motion, world matrix and alpha of this frame.
  // It runs with a step of 0 too, as after SetMotion.
  shown->Update(step, nullptr);
}

}  // namespace tovrane::dunsoke
