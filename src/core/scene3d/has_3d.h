// The mix-in of scenes that show a 3D field. Its layer numbers name the passes in which the
// 3D part draws its render nodes and calls back into the scene for 2D drawing.
#pragma once

#include <cstdint>

namespace tovrane::core {

class has_3d_t {
 public:
  // Layers 0 to 7 of the 3D drawing; the scene's 2D nodes are drawn at layers 0 and 1.
  enum LAYER : std::int32_t {};
};

}  // namespace tovrane::core
