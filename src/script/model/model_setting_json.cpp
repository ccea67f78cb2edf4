// Answers of the model settings file, each with its key's default.
#include "script/model/model_setting_json.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "script/model/runtime/file_rules.h"
#include "script/model/runtime/framework.h"

namespace tovrane::script {
namespace {

using nlohmann::json;

// A member of an object, or null when the object is none, the key is missing or its value null.
const json* member(const json* object, const char* key) {
  // Accepting null lets lookups nest without tests between them: a missing link anywhere ends in
  // null. The result points into the document and is valid only as long as that is.
  if (!object || !object->is_object()) return nullptr;
  const auto found = object->find(key);
  if (found == object->end() || found->is_null()) return nullptr;
  return &*found;
}

// An element of an array, or null past its end.
const json* element(const json* array, int index) {
  // A null element answers like one past the end, yet count_of still counts it, so a loop over the
  // count must expect null here.
  if (!array || !array->is_array() || index < 0 || static_cast<std::size_t>(index) >= array->size()) return nullptr;
  const json& value = (*array)[static_cast<std::size_t>(index)];
  return value.is_null() ? nullptr : &value;
}

// Anything but an array counts 0, so loops over a missing list do nothing.
int count_of(const json* array) {
  if (!array || !array->is_array()) return 0;
  return static_cast<int>(std::min<std::size_t>(array->size(), std::numeric_limits<int>::max()));
}

std::string text_of(const json* value) { return value && value->is_string() ? value->get<std::string>() : std::string(); }

// A number kept as a float: `absent` for none, `other` for another type; huge values are held
// at the float's range.
float float_of(const json* value, float absent, float other) {
  // The two defaults let a getter tell a missing key from a wrong one. A number in quotes is text
  // and gives `other`, while 1e300 becomes the largest float.
  if (!value) return absent;
  if (!value->is_number()) return other;
  const double number = value->get<double>();
  if (std::isnan(number)) return other;
  constexpr double kLargest = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(number, -kLargest, kLargest));
}

// The fraction is cut toward zero, so 2.9 gives 2 and -0.5 gives 0. Clamping comes before the cast
// because converting a double outside the range of int is undefined.
int int_of(const json* value, int absent, int other) {
  if (!value) return absent;
  if (!value->is_number()) return other;
  const double number = value->get<double>();
  if (std::isnan(number)) return other;
  return static_cast<int>(std::clamp(number, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

int read_ids(const json* list, std::vector<const charmodel::Id*>& ids) {
  ids.clear();
  // An element that is null or not text still adds an entry, made from empty text, so positions
  // keep matching the weights and timers read from the sibling lists.
  for (int i = 0; i < count_of(list); ++i) ids.push_back(charmodel::get_id(text_of(element(list, i))));
  return static_cast<int>(ids.size());
}

// Numbers of a list; an element of another type counts `other`.
int read_floats(const json* list, float other, std::vector<float>& values) {
  values.clear();
  // With `other` = 1, the list [0.5, null, "x"] gives 0.5, 1, 1: a gap keeps its place instead of
  // moving later values forward.
  for (int i = 0; i < count_of(list); ++i) values.push_back(float_of(element(list, i), other, other));
  return static_cast<int>(values.size());
}

}  // namespace

// Parses once and keeps pointers to the parts the getters need. They point into document_, so it
// must not be replaced or changed while they are in use.
ModelSettingJsonEx::ModelSettingJsonEx(const void* bytes, std::size_t size) {
  try {
    document_ = charmodel::parse_document(bytes, size);
  } catch (const charmodel::FileRefused&) {
    charmodel::log_message(charmodel::LogLevel::Error, "Invalid Json document.");
    return;
  }
  const json* root = &*document_;
  const json* files = member(root, "FileReferences");
  // The order must follow the values of Node, which node() uses as the index: Groups comes first
  // and HitAreas last. A key that is missing leaves null in its place.
  nodes_ = {member(root, "Groups"),      member(files, "Moc"),      member(files, "Motions"),
            member(files, "DisplayInfo"), member(files, "Expressions"), member(files, "Textures"),
            member(files, "Physics"),    member(files, "Pose"),     member(files, "Layout"),
            member(root, "HitAreas")};
  // This json type keeps the keys of an object sorted, so a group's index follows the order of the
  // names and not their order in the file.
  if (const json* motions = node(kMotions); motions && motions->is_object())
    for (const auto& [name, value] : motions->items()) group_names_.push_back(name);
  // These searches read the Groups node, so they come after nodes_ is filled.
  eye_blink_ids_ = find_id_group("EyeBlink");
  lip_sync_ids_ = find_id_group("LipSync");
}

// A value past the table answers null, the same as a key the file does not have.
const json* ModelSettingJsonEx::node(Node which) const {
  return static_cast<std::size_t>(which) < nodes_.size() ? nodes_[which] : nullptr;
}

const json* ModelSettingJsonEx::expression(int index) const { return element(node(kExpressions), index); }

// An unknown group, a bad index and a null entry all give null, which the motion getters below
// turn into their defaults.
const json* ModelSettingJsonEx::motion(const std::string& group, int index) const {
  return element(member(node(kMotions), group.c_str()), index);
}

const json* ModelSettingJsonEx::hit_area(int index) const { return element(node(kHitAreas), index); }

// The first group with the name decides: if it has no Ids the answer is null, even when a later
// group of that name has some.
const json* ModelSettingJsonEx::find_id_group(const char* name) const {
  const json* groups = node(kGroups);
  for (int i = 0; i < count_of(groups); ++i) {
    const json* group = element(groups, i);
    if (text_of(member(group, "Name")) == name) return member(group, "Ids");
  }
  return nullptr;
}

std::string ModelSettingJsonEx::GetModelFileName() const { return text_of(node(kMoc)); }
int ModelSettingJsonEx::GetTextureCount() const { return count_of(node(kTextures)); }

// Only the first texture is looked at, and only up to its first slash: "a/b/c.png" gives "a", and
// "c.png" gives an empty string.
std::string ModelSettingJsonEx::GetTextureDirectory() const {
  const std::string first = text_of(element(node(kTextures), 0));
  const std::size_t slash = first.find('/');
  return slash == std::string::npos ? std::string() : first.substr(0, slash);
}

std::string ModelSettingJsonEx::GetTextureFileName(int index) const { return text_of(element(node(kTextures), index)); }
int ModelSettingJsonEx::GetHitAreasCount() const { return count_of(node(kHitAreas)); }

// With a bad index or no Id, the id of empty text is asked for.
const charmodel::Id* ModelSettingJsonEx::GetHitAreaId(int index) const {
  return charmodel::get_id(text_of(member(hit_area(index), "Id")));
}

std::string ModelSettingJsonEx::GetHitAreaName(int index) const { return text_of(member(hit_area(index), "Name")); }
float ModelSettingJsonEx::GetHitAreaOffsetX(int index) const { return float_of(member(hit_area(index), "OffsetX"), 0.0f, 0.0f); }
float ModelSettingJsonEx::GetHitAreaOffsetY(int index) const { return float_of(member(hit_area(index), "OffsetY"), 0.0f, 0.0f); }
// A missing scale is 1 and leaves the size alone, but a scale that is not a number is 0.
float ModelSettingJsonEx::GetHitAreaScaleX(int index) const { return float_of(member(hit_area(index), "ScaleX"), 1.0f, 0.0f); }
float ModelSettingJsonEx::GetHitAreaScaleY(int index) const { return float_of(member(hit_area(index), "ScaleY"), 1.0f, 0.0f); }
std::string ModelSettingJsonEx::GetPhysicsFileName() const { return text_of(node(kPhysics)); }
std::string ModelSettingJsonEx::GetPoseFileName() const { return text_of(node(kPose)); }
std::string ModelSettingJsonEx::GetDisplayInfoFileName() const { return text_of(node(kDisplayInfo)); }

std::string ModelSettingJsonEx::GetUserDataFile() const {
  // UserData has no entry in nodes_ and is looked up from the document each time, so a refused
  // document has to be caught before the dereference.
  if (!document_) return {};
  return text_of(member(member(&*document_, "FileReferences"), "UserData"));
}

bool ModelSettingJsonEx::GetLayoutMap(std::map<std::string, float>& layout) const {
  const json* object = node(kLayout);
  if (!object || !object->is_object()) return false;
  // Entries merge into the caller's map: the same name is overwritten and other names stay. A
  // value that is null or not a number counts 0. Without a layout object the map is untouched and
  // the answer is false.
  for (const auto& [name, value] : object->items()) layout[name] = float_of(&value, 0.0f, 0.0f);
  return true;
}

int ModelSettingJsonEx::GetExpressionCount() const { return count_of(node(kExpressions)); }
std::string ModelSettingJsonEx::GetExpressionName(int index) const { return text_of(member(expression(index), "Name")); }
std::string ModelSettingJsonEx::GetExpressionFileName(int index) const { return text_of(member(expression(index), "File")); }
// A missing number and one of the wrong type both mean part 0.
int ModelSettingJsonEx::GetExpressionPartsNo(int index) const { return int_of(member(expression(index), "PartsNo"), 0, 0); }

int ModelSettingJsonEx::GetExpressionLipIds(int index, std::vector<const charmodel::Id*>& ids) const {
  return read_ids(member(expression(index), "LipId"), ids);
}

// A gap in the list weighs 1, the same weight ApplyLipSync uses for ids past the end of the list.
int ModelSettingJsonEx::GetExpressionLipWeights(int index, std::vector<float>& weights) const {
  return read_floats(member(expression(index), "LipWeight"), 1.0f, weights);
}

// A gap becomes -1, which ApplyLipSync takes as a window without end. Timers [0.5, -1] give the
// first id the time from 0 to 0.5 and the second the time from 0.5 on.
int ModelSettingJsonEx::GetExpressionLipTimers(int index, std::vector<float>& timers) const {
  return read_floats(member(expression(index), "LipTimer"), -1.0f, timers);
}

int ModelSettingJsonEx::GetMotionGroupCount() const { return static_cast<int>(group_names_.size()); }

std::string ModelSettingJsonEx::GetMotionGroupName(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < group_names_.size() ? group_names_[static_cast<std::size_t>(index)] : std::string();
}

// An unknown group counts 0. StartNextMotion relies on that: a queued group without entries is
// dropped for the base group, and a base count of 0 is tested before the modulo.
int ModelSettingJsonEx::GetMotionCount(const std::string& group) const {
  return count_of(member(node(kMotions), group.c_str()));
}

std::string ModelSettingJsonEx::GetMotionFileName(const std::string& group, int index) const {
  return text_of(member(motion(group, index), "File"));
}

std::string ModelSettingJsonEx::GetMotionSoundFileName(const std::string& group, int index) const {
  return text_of(member(motion(group, index), "Sound"));
}

// A missing time is -1, so it can be told from a fade of 0 seconds; a value of the wrong type does
// give 0.
float ModelSettingJsonEx::GetMotionFadeInTimeValue(const std::string& group, int index) const {
  return float_of(member(motion(group, index), "FadeInTime"), -1.0f, 0.0f);
}

float ModelSettingJsonEx::GetMotionFadeOutTimeValue(const std::string& group, int index) const {
  return float_of(member(motion(group, index), "FadeOutTime"), -1.0f, 0.0f);
}

// A missing key gives -1, on which StartNextMotion goes to the following entry. A value of the
// wrong type gives 0, which is a real index: a chained base group then jumps to its first motion.
int ModelSettingJsonEx::GetMotionJumpIndex(const std::string& group, int index) const {
  return int_of(member(motion(group, index), "JumpIndex"), -1, 0);
}

// Negative delays pass through unchanged because they carry meaning: in a chained base group
// StartNextMotion stops at one, while for a queued group it raises them to 0.
float ModelSettingJsonEx::GetMotionEndDelay(const std::string& group, int index) const {
  return float_of(member(motion(group, index), "EndDelay"), 0.0f, 0.0f);
}

// Missing means full weight, 1; a value that is not a number means 0.
float ModelSettingJsonEx::GetMotionBreathWeight(const std::string& group, int index) const {
  return float_of(member(motion(group, index), "BreathWeight"), 1.0f, 0.0f);
}

// The memo of a group is read from its first entry; a memo on later entries is not looked at.
std::string ModelSettingJsonEx::GetMotionMemo(const std::string& group) const {
  return text_of(member(motion(group, 0), "Memo"));
}

int ModelSettingJsonEx::GetMotionLipIds(const std::string& group, int index, std::vector<const charmodel::Id*>& ids) const {
  return read_ids(member(motion(group, index), "LipId"), ids);
}

// Gaps in the lists of a motion get the same values as those of an expression: 1 for a weight and
// -1 for a timer.
int ModelSettingJsonEx::GetMotionLipWeights(const std::string& group, int index, std::vector<float>& weights) const {
  return read_floats(member(motion(group, index), "LipWeight"), 1.0f, weights);
}

int ModelSettingJsonEx::GetMotionLipTimers(const std::string& group, int index, std::vector<float>& timers) const {
  return read_floats(member(motion(group, index), "LipTimer"), -1.0f, timers);
}

// Counts the Ids of the EyeBlink group found at construction, and is 0 when there is no such
// group.
int ModelSettingJsonEx::GetEyeBlinkParameterCount() const { return count_of(eye_blink_ids_); }

const charmodel::Id* ModelSettingJsonEx::GetEyeBlinkParameterId(int index) const {
  return charmodel::get_id(text_of(element(eye_blink_ids_, index)));
}

int ModelSettingJsonEx::GetLipSyncParameterCount() const { return count_of(lip_sync_ids_); }

// An index outside the list asks for the id of empty text, so callers stay below
// GetLipSyncParameterCount.
const charmodel::Id* ModelSettingJsonEx::GetLipSyncParameterId(int index) const {
  return charmodel::get_id(text_of(element(lip_sync_ids_, index)));
}

}  // namespace tovrane::script
