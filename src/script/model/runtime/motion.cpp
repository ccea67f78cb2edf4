// Reading motion files and evaluating their curves.
#include "script/model/runtime/motion.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "script/model/runtime/file_rules.h"

namespace tovrane::charmodel {
namespace {

using Json = nlohmann::json;

// A cubic Bezier from (t0, v0) to (t3, v3) with the handles between, solved for `time` by
// halving the curve parameter 30 times.
float bezier_value(const CurveKey& from, const CurveKey& to, float time) {
  // The handles hold time and value of the first handle, then time and value of the second. Time
  // and value are separate cubics over one shared parameter, so the search finds the parameter
  // from time and then evaluates value with it.
  const float t0 = from.time, t1 = from.handles[0], t2 = from.handles[2], t3 = to.time;
  const float v0 = from.value, v1 = from.handles[1], v2 = from.handles[3], v3 = to.value;
  const auto cubic = [](float a, float b, float c, float d, float s) {
    const float r = 1.0f - s;
    return r * r * r * a + 3.0f * r * r * s * b + 3.0f * r * s * s * c + s * s * s * d;
  };
  float low = 0.0f, high = 1.0f;
  // Halving works because the time cubic does not run backwards, which read_keys ensures by
  // bounding the handles. Thirty halvings narrow the interval to about one billionth, finer than
  // float spacing near 1.
  for (int i = 0; i < 30; ++i) {
    const float middle = (low + high) * 0.5f;
    if (cubic(t0, t1, t2, t3, middle) < time) low = middle;
    else high = middle;
  }
  // With key times 0 and 3, handle times 1 and 2, and values 0, 0, 10, 10, time 0.75 gives
  // parameter 0.25 and value 1.5625, where a straight line would give 2.5.
  return cubic(v0, v1, v2, v3, (low + high) * 0.5f);
}

// A key's shape governs the stretch from it to the next key, so the shape of the last key has no
// effect on the curve. Without the member, a key is Linear.
CurveShape read_shape(const Json& key, const std::string& where) {
  const std::string shape = read_text(key, "Curve", where, "Linear");
  if (shape == "Linear") return CurveShape::Linear;
  if (shape == "Step") return CurveShape::Step;
  if (shape == "InverseStep") return CurveShape::InverseStep;
  if (shape == "Bezier") return CurveShape::Bezier;
  refuse(member_path(where, "Curve"), "not Linear, Step, InverseStep or Bezier");
}

// The id selects the target only for Model curves. A Parameter curve whose id is EyeBlink still
// drives a parameter of that name.
CurveTarget read_target(const Json& entry, const std::string& where, const std::string& id) {
  const std::string target = read_text(entry, "Target", where);
  if (target == "Parameter") return CurveTarget::Parameter;
  if (target == "PartOpacity") return CurveTarget::PartOpacity;
  if (target != "Model") refuse(member_path(where, "Target"), "not Parameter, PartOpacity or Model");
  if (id == "EyeBlink") return CurveTarget::EyeBlink;
  if (id == "LipSync") return CurveTarget::LipSync;
  refuse(member_path(where, "Id"), "a model curve other than EyeBlink or LipSync");
}

void read_keys(const Json& entry, const std::string& where, MotionCurve& curve) {
  const Json& keys = read_array(entry, "Keys", where, kMostCurveKeys, /*required=*/true);
  const std::string keys_path = member_path(where, "Keys");
  // value_at reads the first and last key without checking, so a curve needs at least one.
  if (keys.empty()) refuse(keys_path, "empty");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string key_path = element_path(keys_path, i);
    const Json& object = object_at(keys, i, keys_path);
    CurveKey key;
    key.time = static_cast<float>(read_number(object, "Time", key_path));
    key.value = static_cast<float>(read_number(object, "Value", key_path));
    key.shape = read_shape(object, key_path);
    if (key.shape == CurveShape::Bezier) {
      const std::vector<float> handles = read_numbers(object, "Handles", key_path, 4);
      if (handles.size() != 4) refuse(member_path(key_path, "Handles"), "not four numbers");
      std::copy(handles.begin(), handles.end(), key.handles);
    }
    // Strictly ascending times keep the search in value_at valid and its division by the gap
    // between two keys away from zero. The key is compared before it is added, so back() is still
    // the previous one.
    if (i > 0 && !(curve.keys.back().time < key.time)) refuse(member_path(key_path, "Time"), "key times not ascending");
    curve.keys.push_back(key);
  }
  // A Bezier's handles stay between its keys, so its time is one-to-one in the curve parameter.
  for (std::size_t i = 0; i + 1 < curve.keys.size(); ++i) {
    // A second pass, because the upper bound is the time of the following key, which is not yet
    // known while a key is being read. The last key has no stretch after it and is not checked.
    const CurveKey& key = curve.keys[i];
    if (key.shape != CurveShape::Bezier) continue;
    const float from = key.time, to = curve.keys[i + 1].time;
    // Only the handle times are bounded; handle values may overshoot both keys. The first handle
    // may also lie later than the second, as time still does not run backwards while both stay in
    // this range.
    if (key.handles[0] < from || key.handles[0] > to || key.handles[2] < from || key.handles[2] > to)
      refuse(member_path(element_path(keys_path, i), "Handles"), "a handle outside its keys");
  }
}

void read_curves(const Json& root, MotionData& motion) {
  const Json& curves = read_array(root, "Curves", "", kMostCurves);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const std::string where = element_path("Curves", i);
    const Json& entry = object_at(curves, i, "Curves");
    MotionCurve curve;
    const std::string id = read_text(entry, "Id", where);
    if (id.empty()) refuse(member_path(where, "Id"), "empty");
    curve.target = read_target(entry, where, id);
    curve.id = get_id(id);
    read_keys(entry, where, curve);
    motion.curves.push_back(std::move(curve));
  }
}

void read_events(const Json& root, MotionData& motion) {
  const Json& events = read_array(root, "Events", "", kMostEvents);
  // Events may come in any order, since collect_events scans the whole list and does not rely on
  // sorted times.
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::string where = element_path("Events", i);
    const Json& entry = object_at(events, i, "Events");
    motion.events.push_back({static_cast<float>(read_number(entry, "Time", where)), read_text(entry, "Value", where)});
  }
}

}  // namespace

// Holds the first value before the first key and the last value after the last one, so a curve
// with a single key is constant.
float MotionCurve::value_at(float time) const {
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // Finds the first key strictly later than time. The two returns above guarantee that such a key
  // exists and that another comes before it. Exactly on an inner key, that key becomes the start
  // of the stretch.
  const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                      [](float t, const CurveKey& key) { return t < key.time; });
  const CurveKey& from = *(after - 1);
  const CurveKey& to = *after;
  switch (from.shape) {
    case CurveShape::Step: return from.value;
    // Jumps to the next key's value as soon as the stretch begins. With keys 1 at time 0 and 5 at
    // time 1, time 0 still gives 1 through the early return, but time 0.1 gives 5.
    case CurveShape::InverseStep: return to.value;
    case CurveShape::Bezier: return bezier_value(from, to, time);
    case CurveShape::Linear: break;
  }
  return from.value + (to.value - from.value) * (time - from.time) / (to.time - from.time);
}

std::shared_ptr<const MotionData> read_motion_file(const void* bytes, std::size_t size) {
  const Json root = parse_document(bytes, size);
  auto motion = std::make_shared<MotionData>();
  motion->duration = static_cast<float>(read_number(root, "Duration", ""));
  // Written as a negation so that a duration that is not a number is refused along with zero and
  // negatives.
  if (!(motion->duration > 0.0f)) refuse("Duration", "not above 0");
  motion->loop = read_flag(root, "Loop", "", false);
  motion->fade_in_time = static_cast<float>(read_number(root, "FadeInTime", "", 0.5));
  motion->fade_out_time = static_cast<float>(read_number(root, "FadeOutTime", "", 0.5));
  read_curves(root, *motion);
  read_events(root, *motion);
  return motion;
}

// The base class is initialised before data_, so both fade times are read while the pointer is
// still held by the parameter. The data must not be null.
Motion::Motion(std::shared_ptr<const MotionData> data)
    : MotionBase(data->fade_in_time, data->fade_out_time), data_(std::move(data)) {}

// Changes only the model's inputs; the meshes follow at the next update. Curves act in file order,
// and that matters when they meet on one parameter: a Parameter curve at weight 1 replaces what an
// earlier EyeBlink or LipSync curve did to it.
void Motion::apply(Model& model, float time, float weight) const {
  for (const MotionCurve& curve : data_->curves) {
    const float value = curve.value_at(time);
    switch (curve.target) {
      case CurveTarget::Parameter:
        model.set_parameter(curve.id, value, weight);
        break;
      case CurveTarget::PartOpacity: {
        // The same blend as set_parameter, written out because the part setter takes no weight.
        // For an unknown part the read gives 0 and the write is ignored.
        const float current = model.part_opacity(curve.id);
        model.set_part_opacity(curve.id, current + (value - current) * weight);
        break;
      }
      case CurveTarget::EyeBlink:
        // Multiplies rather than replaces, so the curve scales whatever value the parameter
        // already has: value 0 at weight 0.5 halves it.
        for (const Id* id : eye_blink_ids()) model.multiply_parameter(id, value, weight);
        break;
      case CurveTarget::LipSync:
        // Adds on top of the current value, so several sources can contribute to the same
        // parameter.
        for (const Id* id : lip_sync_ids()) model.add_parameter(id, value, weight);
        break;
    }
  }
}

void Motion::collect_events(float from, float to, std::vector<std::string>& texts) const {
  for (const MotionEvent& event : data_->events)
    if (from < event.time && event.time <= to) texts.push_back(event.text);
}

}  // namespace tovrane::charmodel
