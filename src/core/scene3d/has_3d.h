// The mix-in of scenes that show a 3D field. Its layer numbers name the passes in which the
// 3D part draws its render nodes and calls back into the scene for 2D drawing.
#pragma once

#include <cstdint>
#include <functional>

#include "tlib/noncopyable.h"

namespace tovrane::core {

class core_t;

class has_3d_t : noncopyable {
 public:
  // Layers 0 to 7 of the 3D drawing; the scene's 2D nodes are drawn at layers 0 and 1.
  enum LAYER : std::int32_t {};

  // Joins the scene's lists.
  void attach(core_t& core);
  // Draws the 3D layers, calling `before` once the render nodes are prepared and `after`
  // at the 2D layers 0 and 1.
  void draw(const std::function<void()>& before, const std::function<void(LAYER)>& after);

 protected:
  ~has_3d_t() = default;
};

}  // namespace tovrane::core
