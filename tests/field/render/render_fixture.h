// The field renderer's fixture: the settings applied as the field's owners apply them, and
// frames rendered into the back buffer and read back.
#pragma once

#include <filesystem>

#include "field/field_fixture.h"
#include "field/render/render_field.h"
#include "fieldbase/field_camera.h"
#include "support/picture_files.h"

namespace field_test {

using namespace tovrane;

// Blue and white squares of 8 pixels, darker towards the bottom: mirroring and scrolling show.
inline std::uint32_t Sky(int x, int y) {
  const bool white = ((x / 8) + (y / 8)) % 2 == 0;
  const std::uint32_t shade = 255 - static_cast<std::uint32_t>(y) * 2;
  return white ? (shade << 16 | shade << 8 | shade) : (0x30 << 16 | 0x60 << 8 | shade);
}

class RenderFieldTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    std::filesystem::create_directories(program() / "mesh" / "map");
    test_support::WriteBytes(program() / "mesh" / "map" / "sky.bmp", test_support::MakeBmp(64, 64, Sky));
    Picture("stone.bmp", 16, 16);
  }
  // A map whose features ask for the background image.
  CModel* AnyMap() {
    return Load(Write("floor.x", field_test::QuadsModel({{"Floor", "stone.bmp"}}, "-100.0")));
  }
  // The camera, perspective, lights and fog of the settings, as the field's owners apply them.
  void ApplySettings() {
    ApplyFieldCamera(settings_);
    const SFieldPerspective& p = settings_.perspective;
    D3D_SetPerspective(p.fov, p.aspect, p.near_plane, p.far_plane);
    UpdateDerivedCamera();
    ApplyFieldLights(settings_);
    ApplyFieldAmbient(settings_);
    ApplyFieldFog(settings_);
  }
  test_support::Picture Frame(const RECT* rectangle = nullptr) {
    device_->BeginScene();
    RenderField(nullptr, &settings_, rectangle, LastMap());
    return EndScene();
  }
  std::uint32_t Pixel(const test_support::Picture& picture, UINT x, UINT y) const {
    return picture.pixels[y * kWidth + x] & 0xFFFFFF;
  }
};

}  // namespace field_test
