// Collision mesh fixtures: .x texts of floors built from cells, written into the program folder
// of the 3D object fixture, and loading them as collision meshes.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device/objects/object_fixture.h"
#include "field/collision/collision_mesh.h"

namespace collision_test {

struct Floor {
  std::vector<std::array<float, 3>> points;
  std::vector<std::array<int, 3>> faces;

  int Point(const float x, const float y, const float z) {
    for (std::size_t i = 0; i < points.size(); ++i)
      if (points[i] == std::array<float, 3>{x, y, z}) return static_cast<int>(i);
    points.push_back({x, y, z});
    return static_cast<int>(points.size() - 1);
  }
  // A square cell [x0, x1] × [z0, z1] as two faces, clockwise seen from above; height(x, z).
  template <class Height>
  void Cell(const float x0, const float z0, const float x1, const float z1, Height height) {
    const int a = Point(x0, height(x0, z0), z0);
    const int b = Point(x0, height(x0, z1), z1);
    const int c = Point(x1, height(x1, z1), z1);
    const int d = Point(x1, height(x1, z0), z0);
    faces.push_back({a, b, c});
    faces.push_back({a, c, d});
  }
  void Cell(const float x0, const float z0, const float x1, const float z1) {
    Cell(x0, z0, x1, z1, [](float, float) { return 0.0f; });
  }

  std::string XFile(const bool materials = true) const {
    std::ostringstream x;
    x << "xof 0303txt 0032\nMesh Floor {\n " << points.size() << ";\n";
    for (std::size_t i = 0; i < points.size(); ++i)
      x << " " << points[i][0] << ";" << points[i][1] << ";" << points[i][2] << ";" << (i + 1 == points.size() ? ";\n" : ",\n");
    x << " " << faces.size() << ";\n";
    for (std::size_t i = 0; i < faces.size(); ++i)
      x << " 3;" << faces[i][0] << "," << faces[i][1] << "," << faces[i][2] << ";" << (i + 1 == faces.size() ? ";\n" : ",\n");
    if (materials) {
      x << " MeshMaterialList { 1; " << faces.size() << ";";
      for (std::size_t i = 0; i < faces.size(); ++i) x << (i ? ", 0" : " 0");
      x << ";; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }\n";
    }
    x << "}\n";
    return x.str();
  }
};

// A 10 × 10 room of 2-unit cells with a square pillar over [4, 6] × [4, 6].
inline Floor RoomWithPillar() {
  Floor floor;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      if (i != 2 || j != 2) floor.Cell(2.0f * i, 2.0f * j, 2.0f * i + 2.0f, 2.0f * j + 2.0f);
  return floor;
}

// A 2-unit wide strip along z from 0 to 8, rising by half a unit per unit of z.
inline Floor Ramp() {
  Floor floor;
  for (int j = 0; j < 4; ++j)
    floor.Cell(0.0f, 2.0f * j, 2.0f, 2.0f * j + 2.0f, [](float, float z) { return z * 0.5f; });
  return floor;
}

class CollisionTest : public object_test::ObjectTest {
 protected:
  HRESULT Load(const std::string& name, const std::string& bytes) {
    return tovrane::Collision_Load(mesh_, Model(name, bytes).c_str());
  }
  tovrane::CollisionMover Mover(const float x, const float y, const float z, const float radius = 0.5f) {
    tovrane::CollisionMover mover;
    tovrane::InitCollisionMover(mover, D3DXVECTOR3(x, y, z), radius, 4.0f);
    return mover;
  }

  std::unique_ptr<tovrane::CollisionMesh> mesh_;
};

}  // namespace collision_test
