// The story scene drawing a character model with its own draw: the project's model as a
// standing character in front of a coloured layer, as a player sees it.
#include <gtest/gtest.h>

#include "script/model/model_draw_fixture.h"
#include "script/scene/draw/scene_draw.h"
#include "script/scene/objects/layer_creators.h"
#include "script/scene/objects/object_list.h"
#include "script/script_test_fixture.h"
#include "script/state/scene_state.h"

namespace scene_model_draw_test {

using namespace tovrane::script;

namespace {

class SceneModelDrawTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    test::ResetSceneObjects();
    test::ResetSceneState();
    ASSERT_TRUE(test::StartModelsOnDevice());
    tovrane::GetD3DApplication()->view_rect = {0, 0, 1280, 720};
    tovrane::GetD3DApplication()->Draw2DScale = 1.0;
  }
  void TearDown() override {
    test::ResetSceneObjects();
    test::ResetSceneState();
    test::StopModelsOnDevice();
    ScriptTest::TearDown();
  }

  // A character model of the project as a standing character of the scene.
  static CL2DModel* AddStandingModel() {
    auto* model = new CL2DModel();
    if (!model->LoadModelFile(test::ProjectModelPath(), 3)) {
      delete model;
      return nullptr;
    }
    model->placement.x = 800.0f;
    model->placement.y = 380.0f;
    model->placement.scale_x = model->placement.scale_y = 0.6f;
    model->PlayMotionGroup("Idle", kMotionChained);
    SceneObject entry;
    entry.kind = OBJECT_KIND_L2D_STAND;
    entry.name = u"lorvane";
    entry.priority = 10;  // in front of the layer
    entry.model = model;
    scene_object_list().push_back(entry);
    return model;
  }

  static test_support::Picture Frame() {
    IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
    device->BeginScene();
    scene_capture(1.0);
    device->EndScene();
    IDirect3DSurface9* target = nullptr;
    device->GetRenderTarget(0, &target);
    test_support::Picture picture = test_support::RenderTargetPicture(device, target);
    target->Release();
    return picture;
  }
};

TEST_F(SceneModelDrawTest, TheSceneDrawsAStandingModelOverItsLayers) {
  background_color() = 0xFF101828u;
  ASSERT_NE(create_color_layer(u"BG", 0xFF6A8CAFu, 1, 1280.0f, 480.0f), nullptr);
  CL2DModel* model = AddStandingModel();
  ASSERT_NE(model, nullptr);
  LAppModelManager::GetInstance()->UpdateAllModels(0.25);
  const test_support::Picture frame = Frame();
  EXPECT_EQ(model->drawn, 1);
  EXPECT_TRUE(test_support::MatchesGolden(frame, "story_scene_model.png", 2, 0.002));
}

}  // namespace

}  // namespace scene_model_draw_test
