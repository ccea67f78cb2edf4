// dunsoke::CCameraObj: the field's orbit camera as a field object, so that timeline keys can
// animate it. Its pivot is the look-at point, its yaw and pitch the orbit's axis and angle, the
// z of its scale the distance and its colour the four follow rates. Each Update hands the view
// it asks for to the current field settings, whose camera approaches it at those rates; it can
// also take on, save and restore the field's view.
#pragma once

#include <array>
#include <memory>

#include "field/objects/field_object.h"

namespace tovrane::dunsoke {

class CCameraObj : public CObject {
 public:
  CCameraObj();

  using CObject::SetPosition;
  // The position of a camera is its eye.
  void SetPosition(const D3DXVECTOR3& position) override;
  const D3DXVECTOR3& GetPosition() const override;
  void Update(double dt) override;
  // The field's camera target, axis, angle, zoom and its six speeds.
  void SaveState() override;
  // Takes the saved view with speeds 1, 4, 5 and 6 as the follow rates.
  void RestoreState() override;

  virtual void SetFirstLink(std::int32_t value);
  virtual std::int32_t GetFirstLink() const;
  virtual void SetEye(float x, float y, float z);
  // Distance, pitch and yaw that put the eye there; an eye on the target keeps the rotation.
  virtual void SetEye(const D3DXVECTOR3& eye);
  virtual void SetTarget(float x, float y, float z);
  virtual void SetTarget(const D3DXVECTOR3& target);
  virtual void SetDistance(float distance);
  virtual void SetFollowRates(float yaw, float pitch, float distance, float fourth);
  virtual void SetFollowRates(const D3DXCOLOR& rates);
  // The eye of the orbit around the target without its offset, in one buffer shared by every
  // camera (overwritten by the next call).
  virtual const D3DXVECTOR3& GetEye() const;
  virtual const D3DXVECTOR3& GetTarget() const;
  virtual const float& GetDistance() const;
  virtual const D3DXCOLOR& GetFollowRates() const;
  virtual void SetTargetOffset(float x, float y, float z);
  // Added to the look-at point of the view asked for, not to the pivot.
  virtual void SetTargetOffset(const D3DXVECTOR3& offset);
  virtual const D3DXVECTOR3& GetTargetOffset() const;
  // Takes the field's current target, axis, angle, zoom and speeds 1, 4, 5 and 6.
  virtual void AdoptFieldView();

 private:
  std::array<float, 6> saved_view_{};    // target x, y, z, axis, angle, zoom
  std::array<float, 6> saved_speeds_{};  // the six camera speeds
  D3DXVECTOR3 target_offset_{0.0f, 0.0f, 0.0f};
};

// A new camera (kind 6), listed in FieldObjectList.
std::shared_ptr<CCameraObj> CreateCameraObject();

}  // namespace tovrane::dunsoke
