// A temporary program folder and a Direct3D application on a small software device for the
// effect tests that load pictures and models or set lights; everything (the effect table, the
// light list, the size divisor and the "FieldReduce" setting too) is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/image_bytes.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "effect/lights/effect_light.h"
#include "effect/recording_effect.h"
#include "effect/runtime/effect_test_controls.h"
#include "platform/d3dx/d3dx9_mesh.h"
#include "support/app_device.h"
#include "support/picture_files.h"
#include "support/program_folder.h"

class EffectDeviceTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ResetEffectRuntime();
    tovrane::efEffect::test::ResetLightList();
    platform::test::ResetDirect3DControls();
    platform::test::ResetMeshControls();
    tovrane::ClearImageBytesCache();
    saved_reduce_ = tovrane::Settings().FieldReduce;
    tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    tovrane::ShellGlobals().EnableImageCache = 0;
    device_ = test_support::OpenAppDevice({.width = 64, .height = 32, .depth = D3DFMT_UNKNOWN, .lockable = true});
    ASSERT_NE(device_, nullptr);
  }

  void TearDown() override {
    ResetEffectRuntime();
    EXPECT_TRUE(tovrane::efEffect::LightList().empty());
    tovrane::efEffect::test::ResetLightList();
    tovrane::D3DApplication::Destroy();
    platform::test::ResetDirect3DControls();
    platform::test::ResetMeshControls();
    tovrane::SetTextureSizeDivisor(1);
    tovrane::Settings().FieldReduce = saved_reduce_;
    ProgramFolderTest::TearDown();
  }

  // An RGB (or RGBA) PNG of that size under the program folder ('/' between folders).
  void WritePng(const std::string& relative, const int width, const int height, const bool alpha = false) const {
    test_support::PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.color_type = alpha ? 6 : 2;
    const int samples = width * height * (alpha ? 4 : 3);
    std::vector<std::uint16_t> values(static_cast<std::size_t>(samples));
    // A scramble, so that large pictures stay large when compressed.
    std::uint32_t seed = 12345;
    for (std::uint16_t& value : values) {
      seed = seed * 1103515245u + 12345u;
      value = static_cast<std::uint16_t>(seed >> 24);
    }
    const std::vector<std::uint8_t> bytes = test_support::MakePng(layout, values);
    WriteLoose(relative, std::string(bytes.begin(), bytes.end()));
  }

  // One triangle without materials.
  void WriteModel(const std::string& relative) const {
    WriteLoose(relative,
               "xof 0303txt 0032\n"
               "Frame Tri {\n Mesh TriMesh {\n  3;\n  0.0;0.0;0.0;,\n  1.0;0.0;0.0;,\n  0.0;1.0;0.0;;\n"
               "  1;\n  3;0,1,2;;\n }\n}\n");
  }

  IDirect3DDevice9Ex* device_ = nullptr;
  std::int32_t saved_reduce_ = 0;
};
