// A character model's settings file ("*.model3.json"): the files that make up the model, its
// motion groups with the program's per-motion keys, expressions, hit areas, layout and the
// eye-blink and lip-sync id groups. Every answer has a default: a missing or null key, a value
// of another type or an index past an array's end gives the default of its key.
//
// {"FileReferences": {"Moc", "Textures": [...], "Physics", "Pose", "DisplayInfo", "UserData",
//                     "Layout": {name: number},
//                     "Expressions": [{"Name", "File", "PartsNo", "LipId", "LipWeight", "LipTimer"}],
//                     "Motions": {group: [{"File", "Sound", "FadeInTime", "FadeOutTime", "JumpIndex",
//                                          "EndDelay", "BreathWeight", "LipId", "LipWeight",
//                                          "LipTimer", "Memo"}]}},
//  "Groups": [{"Name": "EyeBlink" | "LipSync", "Ids": [...]}],
//  "HitAreas": [{"Id", "Name", "OffsetX", "OffsetY", "ScaleX", "ScaleY"}]}
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "script/model/runtime/ids.h"

namespace tovrane::script {

class ModelSettingJsonEx {
 public:
  // Parses the bytes; a document that is not valid JSON logs "Invalid Json document." through
  // the runtime's log and leaves the settings unusable.
  ModelSettingJsonEx(const void* bytes, std::size_t size);
  ModelSettingJsonEx(const ModelSettingJsonEx&) = delete;  // the cached nodes point into the document
  ModelSettingJsonEx& operator=(const ModelSettingJsonEx&) = delete;
  bool IsValid() const { return document_.has_value(); }

  std::string GetModelFileName() const;
  int GetTextureCount() const;
  std::string GetTextureDirectory() const;
  std::string GetTextureFileName(int index) const;
  int GetHitAreasCount() const;
  const charmodel::Id* GetHitAreaId(int index) const;
  std::string GetHitAreaName(int index) const;
  float GetHitAreaOffsetX(int index) const;
  float GetHitAreaOffsetY(int index) const;
  float GetHitAreaScaleX(int index) const;
  float GetHitAreaScaleY(int index) const;
  std::string GetPhysicsFileName() const;
  std::string GetPoseFileName() const;
  std::string GetDisplayInfoFileName() const;
  std::string GetUserDataFile() const;
  // Fills the map from the layout object of "FileReferences"; false when there is none.
  bool GetLayoutMap(std::map<std::string, float>& layout) const;

  int GetExpressionCount() const;
  std::string GetExpressionName(int index) const;
  std::string GetExpressionFileName(int index) const;
  int GetExpressionPartsNo(int index) const;
  int GetExpressionLipIds(int index, std::vector<const charmodel::Id*>& ids) const;
  int GetExpressionLipWeights(int index, std::vector<float>& weights) const;
  int GetExpressionLipTimers(int index, std::vector<float>& timers) const;

  int GetMotionGroupCount() const;
  std::string GetMotionGroupName(int index) const;
  int GetMotionCount(const std::string& group) const;
  std::string GetMotionFileName(const std::string& group, int index) const;
  std::string GetMotionSoundFileName(const std::string& group, int index) const;
  float GetMotionFadeInTimeValue(const std::string& group, int index) const;
  float GetMotionFadeOutTimeValue(const std::string& group, int index) const;
  int GetMotionJumpIndex(const std::string& group, int index) const;
  float GetMotionEndDelay(const std::string& group, int index) const;
  float GetMotionBreathWeight(const std::string& group, int index) const;
  // The group's note for the scripts, kept in its first entry.
  std::string GetMotionMemo(const std::string& group) const;
  int GetMotionLipIds(const std::string& group, int index, std::vector<const charmodel::Id*>& ids) const;
  int GetMotionLipWeights(const std::string& group, int index, std::vector<float>& weights) const;
  int GetMotionLipTimers(const std::string& group, int index, std::vector<float>& timers) const;

  int GetEyeBlinkParameterCount() const;
  const charmodel::Id* GetEyeBlinkParameterId(int index) const;
  int GetLipSyncParameterCount() const;
  const charmodel::Id* GetLipSyncParameterId(int index) const;

 private:
  enum Node { kGroups, kMoc, kMotions, kDisplayInfo, kExpressions, kTextures, kPhysics, kPose, kLayout, kHitAreas };
  const nlohmann::json* node(Node which) const;
  const nlohmann::json* expression(int index) const;
  const nlohmann::json* motion(const std::string& group, int index) const;
  const nlohmann::json* hit_area(int index) const;
  const nlohmann::json* find_id_group(const char* name) const;

  std::optional<nlohmann::json> document_;
  std::vector<const nlohmann::json*> nodes_;  // the ten cached nodes, null when absent
  std::vector<std::string> group_names_;      // the members of "Motions"
  const nlohmann::json* eye_blink_ids_ = nullptr;
  const nlohmann::json* lip_sync_ids_ = nullptr;
};

}  // namespace tovrane::script
