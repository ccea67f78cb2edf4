// An expression file ("*.expr.json"): parameter values put on the model by one of three blends,
// played as a motion that never ends by itself.
//
// {"FadeInTime": 1.0, "FadeOutTime": 1.0,
//  "Parameters": [{"Id", "Value", "Blend": "Add" | "Multiply" | "Overwrite"}]}
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "script/model/runtime/motion_base.h"

namespace tovrane::charmodel {

inline constexpr std::size_t kMostExpressionParameters = 1024;

enum class ExpressionBlend : std::int32_t { Add = 0, Multiply = 1, Overwrite = 2 };

struct ExpressionParameter {
  const Id* id = nullptr;
  float value = 0.0f;
  ExpressionBlend blend = ExpressionBlend::Add;
};

struct ExpressionData {
  float fade_in_time = 1.0f, fade_out_time = 1.0f;
  std::vector<ExpressionParameter> parameters;
};

// The expression file's contents; throws FileRefused naming the first broken rule.
std::shared_ptr<const ExpressionData> read_expression_file(const void* bytes, std::size_t size);

class Expression final : public MotionBase {
 public:
  explicit Expression(std::shared_ptr<const ExpressionData> data);
  const ExpressionData& data() const { return *data_; }

  float duration() const override { return -1.0f; }
  // Add: current + value x weight; Multiply: current x (1 + (value - 1) x weight);
  // Overwrite: current + (value - current) x weight.
  void apply(Model& model, float time, float weight) const override;

 private:
  std::shared_ptr<const ExpressionData> data_;
};

}  // namespace tovrane::charmodel
