// Parameter values and the deformation of the drawables.
#include "script/model/runtime/model.h"

#include <algorithm>
#include <numeric>

namespace tovrane::charmodel {
namespace {

// Where a value falls among a key's ascending values: the lower index and the fraction toward
// the next, after clamping into the key's range.
struct KeyPosition {
  // When this is the last index the fraction is 0, so there is no next row to read.
  std::size_t lower = 0;
  float fraction = 0.0f;
};

// Needs at least one value, strictly ascending, as read_key ensures. For values -30, 0, 30 and an
// input of 15 it returns index 1 and fraction 0.5; inputs beyond either end give that end with
// fraction 0.
KeyPosition locate(const RuntimeArray<float>& values, float value) {
  if (values.size() == 1 || value <= values.front()) return {0, 0.0f};
  if (value >= values.back()) return {values.size() - 1, 0.0f};
  // The search stops inside the array because the value is already known to be below the last one.
  std::size_t upper = 1;
  while (values[upper] < value) ++upper;
  return {upper - 1, (value - values[upper - 1]) / (values[upper] - values[upper - 1])};
}

}  // namespace

Model::Model(std::shared_ptr<const ModelData> data) : data_(std::move(data)) {
  for (const ParameterInfo& parameter : data_->parameters) values_.push_back(parameter.default_value);
  for (const PartInfo& part : data_->parts) part_opacities_.push_back(part.opacity);
  // The saved copies start as the defaults, so a load before the first save restores the initial
  // state.
  saved_values_ = values_;
  saved_part_opacities_ = part_opacities_;
  for (const DrawableInfo& drawable : data_->drawables) {
    // Each drawable gets a buffer of its full size here, which deform then overwrites in place.
    positions_.emplace_back(drawable.positions.begin(), drawable.positions.end());
    render_opacities_.push_back(drawable.opacity);
  }
  render_order_.resize(data_->drawables.size());
  std::iota(render_order_.begin(), render_order_.end(), 0);
  // Stability keeps file order among equal values: orders 5, 1, 5 give the drawing sequence 1, 0,
  // 2.
  std::stable_sort(render_order_.begin(), render_order_.end(), [this](std::int32_t a, std::int32_t b) {
    return data_->drawables[a].order < data_->drawables[b].order;
  });
  // Runs last, since deform writes into the position and opacity arrays filled above.
  update();
}

std::int32_t Model::parameter_index(const Id* id) const {
  for (std::size_t i = 0; i < data_->parameters.size(); ++i)
    if (data_->parameters[i].id == id) return static_cast<std::int32_t>(i);
  return -1;
}

float Model::parameter_value(const Id* id) const {
  const std::int32_t index = parameter_index(id);
  return index < 0 ? 0.0f : values_[index];
}

void Model::set_parameter(const Id* id, float value, float weight) {
  const std::int32_t index = parameter_index(id);
  if (index >= 0) set_parameter(index, value, weight);
}

// Values are stored without clamping to the parameter's range; deform clamps its own copy. With
// current 2, value 10 and weight 0.25 the result is 4.
void Model::set_parameter(std::int32_t index, float value, float weight) {
  if (index < 0 || index >= parameter_count()) return;
  float& current = values_[index];
  // Weight 1 assigns directly, so the result is exactly the value, with no rounding from the
  // subtraction and addition.
  current = weight == 1.0f ? value : current + (value - current) * weight;
}

void Model::add_parameter(const Id* id, float value, float weight) {
  const std::int32_t index = parameter_index(id);
  if (index >= 0) values_[index] += value * weight;
}

// The weight fades the factor toward 1: value 0 at weight 0.5 halves the parameter, and weight 0
// leaves it unchanged.
void Model::multiply_parameter(const Id* id, float value, float weight) {
  const std::int32_t index = parameter_index(id);
  if (index >= 0) values_[index] *= 1.0f + (value - 1.0f) * weight;
}

std::int32_t Model::part_index(const Id* id) const {
  for (std::size_t i = 0; i < data_->parts.size(); ++i)
    if (data_->parts[i].id == id) return static_cast<std::int32_t>(i);
  return -1;
}

float Model::part_opacity(const Id* id) const {
  const std::int32_t index = part_index(id);
  return index < 0 ? 0.0f : part_opacities_[index];
}

void Model::set_part_opacity(const Id* id, float opacity) {
  const std::int32_t index = part_index(id);
  if (index >= 0) part_opacities_[index] = opacity;
}

void Model::save_parameters() {
  saved_values_ = values_;
  saved_part_opacities_ = part_opacities_;
}

// Only the inputs come back; the meshes and render opacities keep their last deformation until
// update runs.
void Model::load_parameters() {
  values_ = saved_values_;
  part_opacities_ = saved_part_opacities_;
}

void Model::update() {
  for (std::int32_t i = 0; i < drawable_count(); ++i) deform(i);
}

std::int32_t Model::drawable_index(const Id* id) const {
  for (std::size_t i = 0; i < data_->drawables.size(); ++i)
    if (data_->drawables[i].id == id) return static_cast<std::int32_t>(i);
  return -1;
}

// Starts again from the rest mesh on every call, so repeated updates do not pile up. Offsets from
// the keys add together, while their opacities multiply with those of the drawable and its part.
void Model::deform(std::int32_t index) {
  const DrawableInfo& drawable = data_->drawables[index];
  RuntimeArray<float>& positions = positions_[index];
  std::copy(drawable.positions.begin(), drawable.positions.end(), positions.begin());
  float opacity = drawable.opacity * (drawable.part >= 0 ? part_opacities_[drawable.part] : 1.0f);
  const std::size_t count = positions.size();
  for (const KeyInfo& key : drawable.keys) {
    const ParameterInfo& parameter = data_->parameters[key.parameter];
    const float value = std::clamp(values_[key.parameter], parameter.minimum, parameter.maximum);
    const KeyPosition at = locate(key.values, value);
    // Offsets are stored row after row, one row of count floats per key value, so row i begins at
    // i * count.
    const float* lower = key.offsets.data() + at.lower * count;
    // An exact hit on a row is applied alone. This also covers the last row, which has no row
    // after it to blend with.
    if (at.fraction == 0.0f) {
      for (std::size_t v = 0; v < count; ++v) positions[v] += lower[v];
      opacity *= key.opacities[at.lower];
      continue;
    }
    const float* upper = lower + count;
    for (std::size_t v = 0; v < count; ++v) positions[v] += lower[v] + (upper[v] - lower[v]) * at.fraction;
    opacity *= key.opacities[at.lower] + (key.opacities[at.lower + 1] - key.opacities[at.lower]) * at.fraction;
  }
  render_opacities_[index] = opacity;
}

}  // namespace tovrane::charmodel
