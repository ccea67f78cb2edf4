// A motion file ("*.anim.json") and its playback: curves of keys over motion time that move
// parameters, part opacities and the model's eye-blink and lip-sync ids, and timed events.
//
// {"Duration": s, "Loop": false, "FadeInTime": 0.5, "FadeOutTime": 0.5,
//  "Curves": [{"Target": "Parameter" | "PartOpacity" | "Model", "Id",
//              "Keys": [{"Time", "Value", "Curve": "Linear" | "Step" | "InverseStep" | "Bezier",
//                        "Handles": [t1, v1, t2, v2]}]}],
//  "Events": [{"Time", "Value": text}]}
// A key's curve shapes the way to the next key; Bezier handles are points between the two keys.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "script/model/runtime/framework.h"
#include "script/model/runtime/motion_base.h"

namespace tovrane::charmodel {

inline constexpr std::size_t kMostCurves = 1024;
inline constexpr std::size_t kMostCurveKeys = 4096;  // per curve
inline constexpr std::size_t kMostEvents = 1024;

enum class CurveTarget : std::int32_t { Parameter = 0, PartOpacity = 1, EyeBlink = 2, LipSync = 3 };
enum class CurveShape : std::int32_t { Linear = 0, Step = 1, InverseStep = 2, Bezier = 3 };

struct CurveKey {
  float time = 0.0f, value = 0.0f;
  CurveShape shape = CurveShape::Linear;
  float handles[4] = {};  // t1, v1, t2, v2
};

struct MotionCurve {
  CurveTarget target = CurveTarget::Parameter;
  const Id* id = nullptr;  // the parameter or part; the curve's own name for model curves
  RuntimeArray<CurveKey> keys;
  // The curve's value at motion time `time`.
  float value_at(float time) const;
};

struct MotionEvent {
  float time = 0.0f;
  std::string text;
};

struct MotionData {
  float duration = 0.0f;
  bool loop = false;
  float fade_in_time = 0.5f, fade_out_time = 0.5f;
  RuntimeArray<MotionCurve> curves;
  std::vector<MotionEvent> events;
};

// The motion file's contents; throws FileRefused naming the first broken rule.
std::shared_ptr<const MotionData> read_motion_file(const void* bytes, std::size_t size);

class Motion final : public MotionBase {
 public:
  explicit Motion(std::shared_ptr<const MotionData> data);
  const MotionData& data() const { return *data_; }

  float duration() const override { return data_->duration; }
  bool loops() const override { return data_->loop; }
  void apply(Model& model, float time, float weight) const override;
  void collect_events(float from, float to, std::vector<std::string>& texts) const override;

 private:
  std::shared_ptr<const MotionData> data_;
};

}  // namespace tovrane::charmodel
