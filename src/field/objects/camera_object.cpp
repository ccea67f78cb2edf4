// The camera object: the eye from and to its orbit, the field view taken, saved and restored,
// and the view request handed to the current field settings each Update.
#include "field/objects/camera_object.h"

#include <algorithm>
#include <cmath>

#include "field/objects/current_field_setting.h"
#include "fieldbase/field_camera.h"

namespace tovrane::dunsoke {
namespace {

// Stores the view as an orbit, so the eye is worked out from target, rotation and distance when
// asked for, and split back into them when set. Changing the target afterwards moves the eye too,
// so SetTarget has to come before SetEye. Update runs the track first, then writes the follow
// rates into the shared settings record and passes the view to ApproachFieldCamera. SaveState
// reads that record, while RestoreState and AdoptFieldView change this object alone; the record
// follows from the next Update that runs.
constexpr double kReferenceStep = 1.0 / 60.0;

}  // namespace

CCameraObj::CCameraObj() : CObject("dunsoke::CCameraObj") {}

void CCameraObj::SetPosition(const D3DXVECTOR3& position) { SetEye(position); }

const D3DXVECTOR3& CCameraObj::GetPosition() const { return GetEye(); }

void CCameraObj::SetFirstLink(const std::int32_t value) { SetLink(0, value); }

std::int32_t CCameraObj::GetFirstLink() const { return links.empty() ? 0 : links.front(); }

void CCameraObj::SetEye(const float x, const float y, const float z) { SetEye(D3DXVECTOR3(x, y, z)); }

void CCameraObj::SetEye(const D3DXVECTOR3& eye) {
  const D3DXVECTOR3 d = GetTarget() - eye;
  SetDistance(D3DXVec3Length(&d));
  const float distance = GetDistance();
  // Written as a negation so that a NaN length returns as well, before it is used as a divisor.
  if (!(distance > 0.0f)) return;
  // The clamp keeps a quotient rounded just past 1 from making asin return NaN. With the eye 10
  // above and 10 behind the target in z, d is (0, -10, 10), the distance 14.14, the pitch
  // asin(0.707) = 0.785 and the yaw 0.
  const float pitch = std::asin(std::clamp(-d.y / distance, -1.0f, 1.0f));
  const float yaw = std::atan2(d.x, d.z);
  SetRotation(yaw, pitch, 0.0f);
}

void CCameraObj::SetTarget(const float x, const float y, const float z) { SetTarget(D3DXVECTOR3(x, y, z)); }

void CCameraObj::SetTarget(const D3DXVECTOR3& target) { SetPivot(target); }

void CCameraObj::SetDistance(const float distance) {
  const D3DXVECTOR3& scale = GetScale();
  SetScale(scale.x, scale.y, distance);
}

void CCameraObj::SetFollowRates(const float yaw, const float pitch, const float distance, const float fourth) {
  SetFollowRates(D3DXCOLOR(yaw, pitch, distance, fourth));
}

void CCameraObj::SetFollowRates(const D3DXCOLOR& rates) { SetColor(rates); }

const D3DXVECTOR3& CCameraObj::GetEye() const {
  static D3DXVECTOR3 eye;
  const D3DXVECTOR3& rotation = GetRotation();
  // The rotation is read with yaw in y and pitch in x, the reverse of the order in which
  // SetRotation is given them.
  eye = ComputeCameraEye(SFieldCamera{GetTarget(), rotation.y, rotation.x, GetDistance()});
  return eye;
}

const D3DXVECTOR3& CCameraObj::GetTarget() const { return GetPivot(); }

const float& CCameraObj::GetDistance() const { return GetScale().z; }

const D3DXCOLOR& CCameraObj::GetFollowRates() const { return GetColor(); }

void CCameraObj::SetTargetOffset(const float x, const float y, const float z) {
  SetTargetOffset(D3DXVECTOR3(x, y, z));
}

void CCameraObj::SetTargetOffset(const D3DXVECTOR3& offset) { target_offset_ = offset; }

const D3DXVECTOR3& CCameraObj::GetTargetOffset() const { return target_offset_; }

void CCameraObj::AdoptFieldView() {
  const SFieldSetting& field = CurrentFieldSetting();
  SetTarget(field.camera.target);
  SetRotation(field.camera.axis, field.camera.angle, 0.0f);
  SetDistance(field.camera.zoom);
  const auto& speeds = field.camera_speeds;
  // Speeds 2 and 3 are not taken over, because Update writes the first rate to all of the first
  // three.
  SetFollowRates(speeds[0], speeds[3], speeds[4], speeds[5]);
}

void CCameraObj::SaveState() {
  const SFieldSetting& field = CurrentFieldSetting();
  const SFieldCamera& camera = field.camera;
  saved_view_ = {camera.target.x, camera.target.y, camera.target.z, camera.axis, camera.angle, camera.zoom};
  saved_speeds_ = field.camera_speeds;
}

void CCameraObj::RestoreState() {
  SetTarget(saved_view_[0], saved_view_[1], saved_view_[2]);
  SetRotation(saved_view_[3], saved_view_[4], 0.0f);
  SetDistance(saved_view_[5]);
  SetFollowRates(saved_speeds_[0], saved_speeds_[3], saved_speeds_[4], saved_speeds_[5]);
}

void CCameraObj::Update(const double dt) {
  if (!(flags & FOBJ_UPDATE)) return;
  const double step = GetSpeed() * dt;
  RunTrack(step);
  const D3DXVECTOR3& rotation = GetRotation();
  const SFieldCamera request{GetTarget() + GetTargetOffset(), rotation.y, rotation.x, GetDistance()};
  SFieldSetting& field = CurrentFieldSetting();
  const D3DXCOLOR& rates = GetFollowRates();
  // Rates of (2, 3, 4, 5) become the speeds (2, 2, 2, 3, 4, 5).
  field.camera_speeds = {rates.r, rates.r, rates.r, rates.g, rates.b, rates.a};
  ApproachFieldCamera(field, step, kReferenceStep, request);
}

std::shared_ptr<CCameraObj> CreateCameraObject() {
  auto camera = std::make_shared<CCameraObj>();
  camera->desc.Init(FOBJ_KIND_CAMERA);
  FieldObjectList().push_back(camera);
  return camera;
}

}  // namespace tovrane::dunsoke
