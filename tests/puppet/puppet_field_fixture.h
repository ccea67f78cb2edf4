// A scene core with a 3D part over the test field, which the field scene loads, at 320 x 180
// on the software device, with the shipped puppets in the program folder; pictures of its draw.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/scene/scene_fixture.h"
#include "core/scene3d/has_3d.h"
#include "device/d3d/image_bytes.h"
#include "field/map/field_map.h"
#include "field/service/field_scene_service.h"
#include "fieldbase/text/material_extend.h"
#include "platform/kernel/strings.h"
#include "puppet/holders/sprite_holder.h"
#include "puppet/implement/puppet.h"
#include "shipped_puppets.h"
#include "support/golden_picture.h"
#include "support/surface_picture.h"
#include "support/temp_home.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"

namespace tovrane::puppet::test {

class scene_3d_t : public core::has_3d_t {};

class PuppetFieldTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    std::filesystem::create_directories(program());
    files::test::SetProgramFolder(platform::Utf8ToUtf16(program().string()) + u"/");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    ClearImageBytesCache();
    ShellGlobals().EnableImageCache = 0;
    test::CopyShippedPuppets(program());
    test::reset_start_generator();
    CreateScreen(320, 180);
    field::InstallFieldScene();
  }
  void TearDown() override {
    field::RemoveFieldScene();
    files::test::SetProgramFolder(u"");
    SceneTest::TearDown();
  }

  std::filesystem::path program() const { return home_.path() / "program"; }
  std::u16string Mesh(const char* name) const {
    return platform::Utf8ToUtf16((program() / "mesh" / name).string());
  }

  // Loads the test field into the scene's 3D part with its environment; `adjust` changes the
  // settings before the part takes them.
  bool LoadTestField(scene_3d_t& scene, const std::function<void(SFieldSetting&)>& adjust = {}) {
    return scene.part().load_field([&](core::has_3d_t::context_t& context, core::field_map_t& map, auto&) {
      SFieldSetting settings;
      if (!settings.Load(Mesh("testfield_env.txt").c_str())) return false;
      if (adjust) adjust(settings);
      const std::u16string path = Mesh("testfield.x");
      const std::unique_ptr<CXFileExtend> extension = load_material_extension(path.c_str());
      if (!static_cast<CFieldMap&>(map).Load(path.c_str(), extension.get(), &settings, nullptr, false, 0)) return false;
      context.loaded = settings;
      return true;
    });
  }

  test_support::Picture Draw(core::core_t& core, test_process_t& process) {
    EXPECT_EQ(Device()->BeginScene(), D3D_OK);
    core.draw(&process);
    Device()->EndScene();
    IDirect3DSurface9* target = nullptr;
    Device()->GetRenderTarget(0, &target);
    test_support::Picture picture = test_support::RenderTargetPicture(Device(), target);
    target->Release();
    return picture;
  }

  test_support::TempHome home_;
};

}  // namespace tovrane::puppet::test
