// The scripts' scene atmosphere commands, added to the script module by the effect runtime's
// installation: the info with its kind's box and texture, the area, the camera turn, the field of
// view, the manager's life and flags, and argument checks that raise script errors.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "effect/runtime/effect_runtime_service.h"
#include "effect/runtime/effect_test_controls.h"
#include "effect/scene/scene_info.h"
#include "effect/scene/scene_manager.h"
#include "script/bindings/script_module.h"
#include "script/script_test_fixture.h"

namespace {
using tovrane::CSceneMgr;
using tovrane::SceneInfo;
using tovrane::ScenePan;

// Runs script text through a live engine and then reads the C++ singletons that the commands
// write, so a test sees both ends of a call.
class SceneCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The table is emptied before the runtime is installed, and the installation comes before the
    // engine starts, because it is what adds the scene commands to the script module.
    tovrane::efEffect::test::ResetEffectTable();
    tovrane::efEffect::InstallEffectRuntime();
    StartEngine();
  }
  void TearDown() override {
    // Takes SetUp apart from the far end: the engine goes before the runtime whose commands its
    // scripts call.
    ResetEngine();
    tovrane::efEffect::RemoveEffectRuntime();
    tovrane::efEffect::test::ResetEffectTable();
    tovrane::script::test::ClearBindingFamilies();
    ScriptTest::TearDown();
  }

  // One value serves for width and depth because the box has a square base. The comparison is
  // exact, which holds for the whole numbers used here.
  static void ExpectBox(const float half, const float top, const float bottom) {
    const SceneInfo& info = SceneInfo::Instance();
    EXPECT_EQ(info.half_width, half);
    EXPECT_EQ(info.half_depth, half);
    EXPECT_EQ(info.top, top);
    EXPECT_EQ(info.bottom, bottom);
  }
};

TEST_F(SceneCommandsTest, SetInfoStoresTheValuesWithTheKindsBoxAndTexture) {
  ASSERT_TRUE(Run("_SceneSetInfo(1, 1, 1, 1, '*')"));
  EXPECT_EQ(SceneInfo::Instance().kind, 1);
  EXPECT_EQ(SceneInfo::Instance().texture_name, "firefly");
  ExpectBox(50.0f, 20.0f, -20.0f);

  // 2.9 is cut to kind 2, not rounded to 3. The fractions 0.5 and 0.25 have exact binary forms, so
  // the equality checks below do not depend on rounding.
  ASSERT_TRUE(Run("_SceneSetInfo(2.9, 0.5, 3, 0.25, 'snow_07')"));
  const SceneInfo& info = SceneInfo::Instance();
  EXPECT_EQ(info.kind, 2);
  EXPECT_EQ(info.speed, 0.5f);
  EXPECT_EQ(info.size, 3.0f);
  EXPECT_EQ(info.rate, 0.25);
  EXPECT_EQ(info.texture_name, "snow_07");
  ExpectBox(50.0f, 50.0f, -50.0f);

  // Another kind keeps the box it had; an empty name takes the default.
  ASSERT_TRUE(Run("_SceneSetArea(10, 4, -6)"));
  ASSERT_TRUE(Run("_SceneSetInfo(7, 1, 1, 1, '')"));
  EXPECT_EQ(info.kind, 7);
  EXPECT_EQ(info.texture_name, "ball_02");
  ExpectBox(10.0f, 4.0f, -6.0f);
  // The kind is cut toward zero: -1.5 becomes -1, where rounding down would give -2. An explicit
  // nil counts as the fifth argument and takes the default name, while a call with only four
  // arguments is an error.
  ASSERT_TRUE(Run("_SceneSetInfo(-1.5, 1, 1, 1, nil)"));
  EXPECT_EQ(info.kind, -1);
  EXPECT_EQ(info.texture_name, "ball_02");
}

TEST_F(SceneCommandsTest, WithoutAManagerTheFlagsStayFalse) {
  // The setters and the release accept that there is no manager, and setting a flag does not
  // create one.
  ASSERT_TRUE(Run("_SceneSetActive(true) _SceneSetVisible(true) _SceneRelease()"));
  EXPECT_EQ(CSceneMgr::Instance(), nullptr);
  EXPECT_EQ(Evaluate("_SceneIsActive()"), "false");
  EXPECT_EQ(Evaluate("_SceneIsVisible()"), "false");
}

TEST_F(SceneCommandsTest, ExecMakesOneManagerWhoseFlagsTheScriptSetsUntilRelease) {
  ASSERT_TRUE(Run("_SceneSetInfo(7, 1, 1, 1, '*') _SceneExec(false)"));
  // The pointer is kept so that the second start can be shown to return the same object and not a
  // new one.
  CSceneMgr* const scene = CSceneMgr::Instance();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(Evaluate("_SceneIsActive()"), "true");
  EXPECT_EQ(Evaluate("_SceneIsVisible()"), "true");
  ASSERT_TRUE(Run("_SceneSetActive(false) _SceneSetVisible(false)"));
  EXPECT_EQ(scene->active, 0);
  EXPECT_EQ(scene->visible, 0);
  EXPECT_EQ(Evaluate("_SceneIsActive()"), "false");
  // A second start keeps the one manager and makes it active and visible again.
  ASSERT_TRUE(Run("_SceneExec(true)"));
  EXPECT_EQ(CSceneMgr::Instance(), scene);
  EXPECT_EQ(Evaluate("_SceneIsVisible()"), "true");
  // The second release finds no manager and must still succeed as a script call.
  ASSERT_TRUE(Run("_SceneRelease() _SceneRelease()"));
  EXPECT_EQ(CSceneMgr::Instance(), nullptr);
  EXPECT_EQ(Evaluate("_SceneIsActive()"), "false");
}

TEST_F(SceneCommandsTest, CameraJumpsThenTurnsFromTheLastTarget) {
  constexpr float kDegree = 0.017453292f;
  // A time of 0 puts the new angles into both start and end, so nothing is left to turn. Arguments
  // are in degrees and the record holds radians.
  ASSERT_TRUE(Run("_SceneSetCamera(0, 90, 10, 0)"));
  const ScenePan& pan = ScenePan::Instance();
  EXPECT_FLOAT_EQ(pan.start[0], 90.0f * kDegree);
  EXPECT_FLOAT_EQ(pan.end[0], 90.0f * kDegree);
  EXPECT_FLOAT_EQ(pan.end[1], 10.0f * kDegree);
  // The new turn starts from the previous end, yaw 90 and pitch 10, and its clock goes back to 0.
  ASSERT_TRUE(Run("_SceneSetCamera(2, -90, 0, 5)"));
  EXPECT_FLOAT_EQ(pan.start[0], 90.0f * kDegree);
  EXPECT_FLOAT_EQ(pan.start[1], 10.0f * kDegree);
  EXPECT_FLOAT_EQ(pan.end[0], -90.0f * kDegree);
  EXPECT_FLOAT_EQ(pan.end[2], 5.0f * kDegree);
  EXPECT_EQ(pan.duration, 2.0);
  EXPECT_EQ(pan.elapsed, 0.0);

  ASSERT_TRUE(Run("_SceneSetFov(45)"));
  EXPECT_FLOAT_EQ(pan.FieldOfView(), 45.0f * kDegree);
  ASSERT_TRUE(Run("_SceneSetFov(0)"));
  EXPECT_FLOAT_EQ(pan.FieldOfView(), std::numbers::pi_v<float> / 3.0f);
}

TEST_F(SceneCommandsTest, TheManagerTurnsTheCameraBetweenTheTwoAngleSetsOverTheTime) {
  // Kind 7 spawns no particles, so only the camera is at work. The first camera call fixes the
  // start at yaw 0, and the second asks for yaw 90 over 2 seconds.
  ASSERT_TRUE(Run("_SceneSetInfo(7, 1, 1, 1, '*') _SceneSetCamera(0, 0, 0, 0) _SceneSetCamera(2, 90, 0, 0)"));
  ASSERT_TRUE(Run("_SceneExec(false)"));
  ASSERT_NE(CSceneMgr::Instance(), nullptr);
  const auto look_at = [](const ScenePan& pan) {
    D3DXVECTOR3 look, up;
    pan.Orientation(&look, &up);
    return look;
  };
  // A separate record that jumps to 45 degrees supplies the expected direction, since 1 of the 2
  // seconds is half of the turn.
  ScenePan halfway;
  halfway.Set(0.0, 45.0f, 0.0f, 0.0f);
  CSceneMgr::Instance()->Update(1.0);
  D3DXVECTOR3 look = look_at(ScenePan::Instance());
  EXPECT_NEAR(look.x, look_at(halfway).x, 1e-5f);
  EXPECT_NEAR(look.z, look_at(halfway).z, 1e-5f);
  // The total of 6 seconds runs past the 2 of the turn, so the camera must rest at the end and not
  // swing on.
  CSceneMgr::Instance()->Update(5.0);
  ScenePan end;
  end.Set(0.0, 90.0f, 0.0f, 0.0f);
  look = look_at(ScenePan::Instance());
  EXPECT_NEAR(look.x, look_at(end).x, 1e-5f);
  EXPECT_NEAR(look.z, look_at(end).z, 1e-5f);
  ASSERT_TRUE(Run("_SceneRelease()"));
}

TEST_F(SceneCommandsTest, WrongArgumentsAreScriptErrorsThatChangeNothing) {
  // The calls cover a wrong type, one argument too few and one too many. _SceneExec needs a real
  // boolean: the number 1 is refused although Lua treats it as true.
  for (const char* call : {"_SceneSetInfo('x', 1, 1, 1, '*')", "_SceneSetInfo(1, 1, 1, 1)",
                           "_SceneSetInfo(1, 1, 1, 1, '*', 2)", "_SceneExec()", "_SceneExec(1)",
                           "_SceneSetArea(1, 2)", "_SceneSetCamera(0, 1, 2, {})", "_SceneSetFov('wide')"}) {
    std::string error;
    EXPECT_FALSE(Run(call, &error)) << call;
    EXPECT_FALSE(error.empty()) << call;
  }
  // No call above passes 5, so this is the kind held before them: even the calls whose first
  // argument was valid stored nothing.
  EXPECT_EQ(SceneInfo::Instance().kind, 5);
  EXPECT_EQ(CSceneMgr::Instance(), nullptr);
}

TEST_F(SceneCommandsTest, HostileNumbersAndNamesDoNoHarm) {
  // In Lua 0/0 is NaN, and 1e300 fits neither a 32-bit integer nor a float, so each value has to
  // survive its conversion. The long name must be stored whole.
  ASSERT_TRUE(Run("_SceneSetInfo(1e300, 0/0, 1e300, -1e300, string.rep('a', 100000))"));
  EXPECT_EQ(SceneInfo::Instance().texture_name.size(), 100000u);
  ASSERT_TRUE(Run("_SceneExec(true) _SceneRelease()"));
  ASSERT_TRUE(Run("_SceneSetCamera(0/0, 1e300, 0/0, -1e300) _SceneSetFov(0/0) _SceneSetArea(0/0, 1e300, -1e300)"));
  // There is no release between the rounds, so each start after the first meets a manager that
  // already exists and must keep to the particle limit under the new values.
  for (const char* info : {"_SceneSetInfo(0, 0/0, 0/0, 0/0, '*')", "_SceneSetInfo(3, 1e300, 1e300, 1e300, '*')",
                           "_SceneSetInfo(1, -1, -1, -1, '*')", "_SceneSetInfo(0, 1, 1, 0, '*')"}) {
    ASSERT_TRUE(Run(info)) << info;
    ASSERT_TRUE(Run("_SceneExec(true)")) << info;
    ASSERT_NE(CSceneMgr::Instance(), nullptr);
    EXPECT_LE(CSceneMgr::Instance()->HeldCount(), tovrane::SceneMaxParticles) << info;
  }
  ASSERT_TRUE(Run("_SceneRelease()"));
  EXPECT_EQ(CSceneMgr::Instance(), nullptr);
}

}  // namespace
