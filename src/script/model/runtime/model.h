// The core model: the current parameter values and part opacities of one loaded model file,
// and its drawables deformed by them. `update` applies the parameters to the meshes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "script/model/runtime/framework.h"
#include "script/model/runtime/ids.h"
#include "script/model/runtime/model_file.h"

namespace tovrane::charmodel {

class Model {
 public:
  explicit Model(std::shared_ptr<const ModelData> data);

  float canvas_width() const { return data_->canvas_width; }
  float canvas_height() const { return data_->canvas_height; }

  // Parameters. An unknown id reads 0 and is ignored by the setters.
  std::int32_t parameter_count() const { return static_cast<std::int32_t>(values_.size()); }
  std::int32_t parameter_index(const Id* id) const;
  const ParameterInfo& parameter_info(std::int32_t index) const { return data_->parameters[index]; }
  float parameter_value(const Id* id) const;
  float parameter_value(std::int32_t index) const { return values_[index]; }
  // current + (value - current) x weight: weight 1 replaces.
  void set_parameter(const Id* id, float value, float weight = 1.0f);
  void set_parameter(std::int32_t index, float value, float weight = 1.0f);
  // current + value x weight.
  void add_parameter(const Id* id, float value, float weight = 1.0f);
  // current x (1 + (value - 1) x weight).
  void multiply_parameter(const Id* id, float value, float weight = 1.0f);

  // Part opacities. An unknown id reads 0 and is ignored.
  std::int32_t part_index(const Id* id) const;
  float part_opacity(const Id* id) const;
  void set_part_opacity(const Id* id, float opacity);

  // Keeps every parameter value and part opacity; load puts the last kept ones back.
  void save_parameters();
  void load_parameters();

  // Deforms every drawable by the current parameters.
  void update();

  float opacity() const { return opacity_; }
  void set_opacity(float opacity) { opacity_ = opacity; }

  // Drawables.
  std::int32_t drawable_count() const { return static_cast<std::int32_t>(data_->drawables.size()); }
  std::int32_t drawable_index(const Id* id) const;  // -1 when unknown
  const DrawableInfo& drawable(std::int32_t index) const { return data_->drawables[index]; }
  std::int32_t vertex_count(std::int32_t index) const { return static_cast<std::int32_t>(data_->drawables[index].vertex_count()); }
  // x, y per vertex, in model units, as of the last update.
  std::span<const float> vertex_positions(std::int32_t index) const { return positions_[index]; }
  // Own opacity x part opacity x the keys' opacities, as of the last update.
  float render_opacity(std::int32_t index) const { return render_opacities_[index]; }
  // Drawable indices by "Order", ties in file order.
  std::span<const std::int32_t> render_order() const { return render_order_; }

 private:
  void deform(std::int32_t index);

  std::shared_ptr<const ModelData> data_;
  RuntimeArray<float> values_, saved_values_;
  RuntimeArray<float> part_opacities_, saved_part_opacities_;
  RuntimeArray<RuntimeArray<float>> positions_;
  RuntimeArray<float> render_opacities_;
  RuntimeArray<std::int32_t> render_order_;
  float opacity_ = 1.0f;
};

}  // namespace tovrane::charmodel
