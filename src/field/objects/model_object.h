// dunsoke::CModelObj: a .x model standing in the 3D field, loaded through a field map whose
// model the object places, fades and advances itself at its own speed; its animation sets play
// by name. The model draws with the field maps.
#pragma once

#include <memory>
#include <string>

#include "field/objects/field_object.h"

namespace tovrane {
class CFieldMap;
class CModel;
}  // namespace tovrane

namespace tovrane::dunsoke {

class CModelObj : public CObject {
 public:
  CModelObj();
  ~CModelObj() override;

  void Release() override;
  // The model of that path (under the mesh folder when relative) with its material text, its
  // textures sized down by the "FieldReduce" setting; false when it does not load.
  bool Load(const char16_t* path) override;
  void ClearMotion() override;
  // Switches to the named set at the next Update (which runs at once): cross-faded over 0.2 s
  // and advanced to `start_time`; a set that does not loop holds at its end.
  void SetMotion(const char* name, bool loop, double start_time) override;
  // Seconds of the named set; of the playing one for null or a name the model lacks.
  double GetMotionLength(const char* name) override;
  bool HasMotion(const char* name) override;
  void Update(double dt) override;

  CFieldMap* map() const { return map_.get(); }
  CModel* model() const;
  const std::string& current_motion() const { return current_motion_; }

 private:
  void SwitchMotion(double start);
  void Place();

  std::shared_ptr<CFieldMap> map_;
  std::string current_motion_;
  std::string requested_motion_;
};

// A sprite object (kind 2) or a model object (kind 3) of that path, listed in FieldObjectList;
// empty for any other kind or when the load fails. A model runs on its own clock.
std::shared_ptr<CObject> CreateFieldObject(std::int32_t kind, const char16_t* path);

}  // namespace tovrane::dunsoke
