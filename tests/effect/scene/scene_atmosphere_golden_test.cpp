// The scene atmosphere as a story scene shows it: flakes pre-warmed for fifteen seconds under a
// camera turned a little down and aside, drawn by the story scene's own draw (its background
// colour, its fixed states, and effect layer 5 of mask 0x80000000 with additive blending) on a
// 256 x 144 software device with the project's "ball_02".
#include <gtest/gtest.h>

#include "effect/golden_fixture.h"
#include "effect/runtime/effect_runtime_service.h"
#include "effect/scene/scene_info.h"
#include "effect/scene/scene_manager.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/draw/scene_draw.h"

namespace {

class SceneAtmosphereGoldenTest : public EffectGoldenTest {
 protected:
  void SetUp() override {
    EffectGoldenTest::SetUp();
    CopyEffectTextures({"ball_02"});
    tovrane::efEffect::InstallEffectRuntime();
    saved_background_ = tovrane::script::background_color();
  }
  void TearDown() override {
    tovrane::script::background_color() = saved_background_;
    tovrane::efEffect::RemoveEffectRuntime();
    EffectGoldenTest::TearDown();
  }

  std::uint32_t saved_background_ = 0;
};

TEST_F(SceneAtmosphereGoldenTest, FlakesAfterPreWarm) {
  tovrane::SceneInfo::Instance().Set(0, "*", 1.0f, 3.0f, 2.0);
  tovrane::ScenePan::Instance().Set(0.0, 20.0f, 15.0f, 0.0f);
  tovrane::CSceneMgr::Exec(true);
  tovrane::UpdateAllEffects(0.0);
  tovrane::script::background_color() = 0xFF182640u;
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  tovrane::script::scene_capture(1.0);
  device_->EndScene();
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "scene_atmosphere.png", 4, 1.0 / 500));
}

}  // namespace
