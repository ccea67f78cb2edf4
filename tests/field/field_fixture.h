// The 3D object fixture (a software device and a program folder of its own) for the field map
// and model tests: small text .x models with their material texts and pictures written under
// mesh/, maps loaded from them and released before the device goes, the shader versions the
// device reports raised when a test asks, and the field's process-wide state put back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/d3d/d3d_application.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "device/objects/object_fixture.h"
#include "field/map/field_map.h"
#include "field/map/field_state.h"
#include "field/model/model.h"
#include "field/model/model_info.h"
#include "fieldbase/field_setting.h"
#include "fieldbase/text/material_extend.h"

namespace field_test {

// A .x text of one frame with one mesh of quads on the ground, quad i over x in [2i, 2i + 1] and
// z in [0, 1] at height y, each with its own material.
struct QuadMaterial {
  std::string name;     // empty: an unnamed material
  std::string texture;  // empty: none
  std::string alpha = "1.0";
};
inline std::string QuadsModel(const std::vector<QuadMaterial>& materials, const std::string& y = "0.0",
                              const std::string& normal = "0.0; 1.0; 0.0;", bool normals = true) {
  const std::size_t n = materials.size();
  std::string x = "xof 0303txt 0032\nFrame Root {\n FrameTransformMatrix {\n  1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0,\n"
                  "  0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0;;\n }\n Mesh Quads {\n  " + std::to_string(4 * n) + ";\n";
  for (std::size_t i = 0; i < n; ++i) {
    const std::string left = std::to_string(2 * i) + ".0", right = std::to_string(2 * i + 1) + ".0";
    for (const auto& [px, pz] : {std::pair{left, "0.0"}, {left, "1.0"}, {right, "1.0"}, {right, "0.0"}})
      x += "  " + px + "; " + y + "; " + pz + ";" + (i + 1 == n && px == right && std::string(pz) == "0.0" ? ";\n" : ",\n");
  }
  x += "  " + std::to_string(n) + ";\n";
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t v = 4 * i;
    x += "  4; " + std::to_string(v) + ", " + std::to_string(v + 1) + ", " + std::to_string(v + 2) + ", " +
         std::to_string(v + 3) + ";" + (i + 1 == n ? ";\n" : ",\n");
  }
  x += "  MeshMaterialList {\n   " + std::to_string(n) + ";\n   " + std::to_string(n) + ";\n   ";
  for (std::size_t i = 0; i < n; ++i) x += std::to_string(i) + (i + 1 == n ? ";;\n" : ", ");
  for (const QuadMaterial& m : materials) {
    x += "   Material " + m.name + " {\n    1.0; 1.0; 1.0; " + m.alpha + ";;\n    0.0;\n    0.0; 0.0; 0.0;;\n"
         "    0.0; 0.0; 0.0;;\n";
    if (!m.texture.empty()) x += "    TextureFilename { \"" + m.texture + "\"; }\n";
    x += "   }\n";
  }
  x += "  }\n";
  if (normals) {
    x += "  MeshNormals {\n   1;\n   " + normal + ";\n   " + std::to_string(n) + ";\n";
    for (std::size_t i = 0; i < n; ++i) x += std::string("   4; 0, 0, 0, 0;") + (i + 1 == n ? ";\n" : ",\n");
    x += "  }\n";
  }
  x += "  MeshTextureCoords {\n   " + std::to_string(4 * n) + ";\n";
  for (std::size_t i = 0; i < n; ++i)
    x += std::string("   0.0; 1.0;, 0.0; 0.0;, 1.0; 0.0;, 1.0; 1.0;") + (i + 1 == n ? ";\n" : ",\n");
  x += "  }\n }\n}\n";
  return x;
}

class FieldTest : public object_test::ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    tovrane::SetFieldClock(0.0);
  }
  void TearDown() override {
    for (tovrane::CModel* const model : models_) model->Release();
    for (tovrane::CFieldMap* const map : maps_) map->Release();
    EXPECT_TRUE(tovrane::LiveFieldMaps().empty());
    EXPECT_TRUE(tovrane::LiveModels().empty());
    tovrane::HoldModelMaxima(false);
    tovrane::UpdateLayerMaxima();
    RaiseShaders(false);
    ObjectTest::TearDown();
  }

  // The shader versions of pixel and vertex shaders 2.0, or none.
  static void RaiseShaders(bool on) {
    tovrane::D3DApplication* const app = tovrane::GetD3DApplication();
    if (!app) return;
    app->caps.PixelShaderVersion = on ? 0xFFFF0200u : 0u;
    app->caps.VertexShaderVersion = on ? 0xFFFE0200u : 0u;
  }

  // Writes a model and its material text (none when empty) under mesh/; returns the model's path.
  std::u16string Write(const std::string& name, const std::string& x, const std::string& material_text = "") {
    if (!material_text.empty()) {
      const std::string text_name = name.substr(0, name.rfind('.')) + ".txt";
      std::ofstream(program() / "mesh" / text_name, std::ios::binary) << material_text;
    }
    return Model(name, x);
  }

  // A new map (kept until the test ends) loaded with the model's extension text; its model.
  tovrane::CModel* Load(const std::u16string& path, const D3DXMATRIX* placement = nullptr, bool unique = false) {
    auto* const map = new tovrane::CFieldMap();
    maps_.push_back(map);
    const std::unique_ptr<tovrane::CXFileExtend> extension = tovrane::load_material_extension(path.c_str());
    return map->Load(path.c_str(), extension.get(), &settings_, placement, unique, D3DXMESH_SYSTEMMEM);
  }
  // The map Load made last.
  tovrane::CFieldMap* LastMap() const { return maps_.back(); }

  static tovrane::FieldContainerData* Data(tovrane::CModel* model) {
    tovrane::D3DMesh* const container = FirstContainer(model->object());
    return container ? tovrane::FieldDataOf(container) : nullptr;
  }
  static tovrane::FieldSubset& Subset(tovrane::CModel* model, std::size_t i = 0) { return Data(model)->subsets.at(i); }

  // A camera at the origin looking along +z, near 1, far 100, over the whole back buffer.
  static void LookAlongZ() {
    const D3DVIEWPORT9 viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    tovrane::D3D_SetViewport(&viewport);
    tovrane::D3D_SetPerspective(D3DX_PI / 4, 4.0f / 3.0f, 1.0f, 100.0f);
    const D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 1), up(0, 1, 0);
    tovrane::D3D_SetCamera(&eye, &at, &up);
    tovrane::UpdateDerivedCamera();
  }

  tovrane::SFieldSetting settings_;
  std::vector<tovrane::CFieldMap*> maps_;
  std::vector<tovrane::CModel*> models_;  // further references the test took
};

}  // namespace field_test
