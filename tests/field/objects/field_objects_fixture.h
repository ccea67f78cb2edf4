// What the field object tests share: the object list, the timeline and the field settings of the
// field objects emptied before and after each test, and an object that writes down the motion
// and view calls the timeline makes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/objects/current_field_setting.h"
#include "field/objects/field_object.h"
#include "field/timeline/field_timeline.h"

namespace field_objects_test {

inline void ResetFieldObjects() {
  tovrane::dunsoke::FieldTimeline::Tracks().clear();
  tovrane::dunsoke::FieldObjectList().clear();
  tovrane::CurrentFieldSetting() = tovrane::SFieldSetting();
}

class FieldObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFieldObjects(); }
  void TearDown() override { ResetFieldObjects(); }
};

// One call an object received from its track.
struct ObjectCall {
  std::string what;  // "clear", "motion", "save", "restore"
  std::string name;
  bool loop = false;
  double time = 0.0;
};

class CallRecordingObject : public tovrane::dunsoke::CObject {
 public:
  void ClearMotion() override { calls.push_back({"clear"}); }
  void SetMotion(const char* name, bool loop, double time) override { calls.push_back({"motion", name, loop, time}); }
  void SaveState() override { calls.push_back({"save"}); }
  void RestoreState() override {
    calls.push_back({"restore"});
    SetPosition(restored_position);
  }
  D3DXVECTOR3 restored_position{0.0f, 0.0f, 0.0f};
  std::vector<ObjectCall> calls;
};

// A listed object of that type.
template <class T>
std::shared_ptr<T> Listed() {
  auto object = std::make_shared<T>();
  tovrane::dunsoke::FieldObjectList().push_back(object);
  return object;
}

// A track for the object with the keys, from the object's channels at clock 0.
inline tovrane::dunsoke::FieldTrack& AddTrack(const std::shared_ptr<tovrane::dunsoke::CObject>& object,
                                              std::vector<tovrane::dunsoke::FieldKey> keys) {
  tovrane::dunsoke::FieldTrack track;
  track.object = object;
  track.base = {object->GetPosition(), object->GetOffset(), object->GetScale(),
                object->GetPivot(),    object->GetRotation(), object->GetColor()};
  track.keys = std::move(keys);
  tovrane::dunsoke::FieldTimeline::Tracks().push_back(std::move(track));
  return tovrane::dunsoke::FieldTimeline::Tracks().back();
}

inline tovrane::dunsoke::FieldKey Key(std::int32_t type, double start, double duration = 0.0) {
  tovrane::dunsoke::FieldKey key;
  key.type = type;
  key.start = start;
  key.duration = duration;
  return key;
}

inline tovrane::dunsoke::FieldKey TweenKey(std::int32_t type, double start, double duration, float x, float y, float z,
                                           float w = 0.0f) {
  tovrane::dunsoke::FieldKey key = Key(type, start, duration);
  key.SetTargets(x, y, z, w);
  return key;
}

}  // namespace field_objects_test
