// Reading expression files and applying their blends.
#include "script/model/runtime/expression.h"

#include <nlohmann/json.hpp>

#include "script/model/runtime/file_rules.h"

namespace tovrane::charmodel {
namespace {

// A missing "Blend" means Add, but a present one must match a name exactly, so "add" is refused.
// No return follows the last line because refuse always throws.
ExpressionBlend read_blend(const nlohmann::json& entry, const std::string& where) {
  const std::string blend = read_text(entry, "Blend", where, "Add");
  if (blend == "Add") return ExpressionBlend::Add;
  if (blend == "Multiply") return ExpressionBlend::Multiply;
  if (blend == "Overwrite") return ExpressionBlend::Overwrite;
  refuse(member_path(where, "Blend"), "not Add, Multiply or Overwrite");
}

}  // namespace

// The data is built in full before it is returned, so a refusal at any entry leaves no half-read
// expression behind.
std::shared_ptr<const ExpressionData> read_expression_file(const void* bytes, std::size_t size) {
  const nlohmann::json root = parse_document(bytes, size);
  auto expression = std::make_shared<ExpressionData>();
  expression->fade_in_time = static_cast<float>(read_number(root, "FadeInTime", "", 1.0));
  expression->fade_out_time = static_cast<float>(read_number(root, "FadeOutTime", "", 1.0));
  // The list is a reference into root, which must outlive the loop. A missing "Parameters" gives
  // an empty list, and so an expression that changes nothing.
  const nlohmann::json& list = read_array(root, "Parameters", "", kMostExpressionParameters);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = element_path("Parameters", i);
    const nlohmann::json& entry = object_at(list, i, "Parameters");
    const std::string id = read_text(entry, "Id", where);
    // read_text accepts an empty text, so an id needs this check of its own.
    if (id.empty()) refuse(member_path(where, "Id"), "empty");
    expression->parameters.push_back(
        {get_id(id), static_cast<float>(read_number(entry, "Value", where)), read_blend(entry, where)});
  }
  return expression;
}

// The data must not be null: the base class is initialised first and reads the fade times through
// the pointer before it is moved into data_.
Expression::Expression(std::shared_ptr<const ExpressionData> data)
    : MotionBase(data->fade_in_time, data->fade_out_time), data_(std::move(data)) {}

void Expression::apply(Model& model, float /*time*/, float weight) const {
  // The blends run in file order, and order matters when an id appears twice. By the header's
  // formulas, a current value of 1 at full weight gives 3 for Add 0.5 then Multiply 2, but 2.5 the
  // other way round.
  for (const ExpressionParameter& parameter : data_->parameters) {
    switch (parameter.blend) {
      case ExpressionBlend::Add: model.add_parameter(parameter.id, parameter.value, weight); break;
      case ExpressionBlend::Multiply: model.multiply_parameter(parameter.id, parameter.value, weight); break;
      case ExpressionBlend::Overwrite: model.set_parameter(parameter.id, parameter.value, weight); break;
    }
  }
}

}  // namespace tovrane::charmodel
