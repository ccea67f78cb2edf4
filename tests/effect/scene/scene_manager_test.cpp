// The scene atmosphere: spawn rates by scene time, pre-warm, kinds that spawn nothing, the
// records' setters, the camera's jump and turn, reuse of finished particles, hostile values,
// and a caller's camera and effect view that an update and a draw leave as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "effect/effect_device_fixture.h"
#include "effect/runtime/effect_table.h"
#include "effect/scene/scene_info.h"
#include "effect/scene/scene_manager.h"
#include "effect/view/effect_view.h"

namespace {
using tovrane::CSceneMgr;
using tovrane::SceneInfo;
using tovrane::ScenePan;

constexpr float kScenePi = std::numbers::pi_v<float>;

class SceneManagerTest : public EffectDeviceTest {
 protected:
  // Gives the device a known camera and projection, then refreshes the effect view, which has to
  // come after both to take them up.
  void SetUp() override {
    EffectDeviceTest::SetUp();
    const D3DXVECTOR3 eye(0.0f, 4.0f, -12.0f), at(0.0f, 0.0f, 2.0f), up(0.0f, 1.0f, 0.0f);
    tovrane::D3D_SetCamera(&eye, &at, &up);
    tovrane::D3D_SetPerspective(kScenePi / 4.0f, 2.0f, 1.0f, 100.0f);
    tovrane::EffectView::Update();
  }

  // `seconds` of scene time in steps of `step` after the manager's first update.
  static void Run(const double seconds, const double step = 0.25) {
    // The step of 0 uses up the manager's first update without moving scene time, so the loop
    // below accounts for all the time that passes.
    tovrane::UpdateAllEffects(0.0);
    // The margin of 1e-9 absorbs rounding in the summed steps. Sixty steps of 1/60 may add up to
    // slightly less than 1, and without the margin a 61st step would run and spawn too much.
    for (double t = 0.0; t < seconds - 1e-9; t += step) tovrane::UpdateAllEffects(step);
  }

  // Gives 0 when there is no manager, so the caller need not check for one first.
  static std::size_t Held() { return CSceneMgr::Instance() != nullptr ? CSceneMgr::Instance()->HeldCount() : 0; }

  // The look direction of a yaw, pitch and roll as the scene's camera takes it.
  static D3DXVECTOR3 LookOf(const float yaw) {
    // The result is the third column of the matrix, not the third row, which means the z axis
    // turned by the inverse rotation. A yaw of 90 degrees gives (-1, 0, 0), where the row would
    // give (1, 0, 0).
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, yaw, 0.0f, 0.0f);
    return D3DXVECTOR3(m._13, m._23, m._33);
  }
};

// The rate is a factor on 20 flakes a second: rate 1 means one flake every 0.05 s, and rate 2 one
// every 0.025 s.
struct RateCase {
  double rate;
  std::size_t per_second;
};

class SceneRateTest : public SceneManagerTest, public testing::WithParamInterface<RateCase> {};

TEST_P(SceneRateTest, FlakesComeAtTheRatePerSecondOfSceneTime) {
  SceneInfo::Instance().Set(0, "*", 1.0f, 1.0f, GetParam().rate);
  CSceneMgr::Exec(false);
  // Without pre-warm the start itself spawns nothing.
  EXPECT_EQ(Held(), 0u);
  // Four steps of 0.25 s must each spawn several flakes: at rate 1 that is 5 a step and 20 in all.
  // One spawn per update would give only 4.
  Run(1.0);
  EXPECT_EQ(Held(), GetParam().per_second);
  // Another second in display-sized steps brings the total to twice the rate. One flake of
  // tolerance is allowed because 1/60 does not divide the interval evenly and the sums round. No
  // flake ends in this time, as each lives 25 s or more at this speed.
  Run(1.0, 1.0 / 60.0);
  EXPECT_NEAR(static_cast<double>(Held()), 2.0 * GetParam().per_second, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, SceneRateTest, testing::Values(RateCase{1.0, 20}, RateCase{2.0, 40}));

TEST_F(SceneManagerTest, PreWarmedFlakesFillFifteenSecondsAtOnce) {
  SceneInfo::Instance().Set(0, nullptr, 1.0f, 1.0f, 1.0);
  CSceneMgr::Exec(true);
  // 150 steps of 0.1 s at one flake every 0.05 s; a flake lives at least 25 s.
  EXPECT_EQ(Held(), 300u);
  EXPECT_EQ(CSceneMgr::Instance()->active, 1);
  EXPECT_EQ(CSceneMgr::Instance()->visible, 1);
}

TEST_F(SceneManagerTest, KindSevenSpawnsNothingAndIsNotPreWarmed) {
  SceneInfo::Instance().SetBox(10.0f, 5.0f, -5.0f);
  // If this kind spawned as kind 0 does, rate 0.05 would make one flake a second, so 15 from the
  // pre-warm and 2 more from the run would show up.
  SceneInfo::Instance().Set(7, "*", 1.0f, 1.0f, 0.05);
  EXPECT_EQ(SceneInfo::Instance().texture_name, "ball_02");
  EXPECT_EQ(SceneInfo::Instance().top, 5.0f);  // other kinds keep the box
  CSceneMgr::Exec(true);
  EXPECT_EQ(Held(), 0u);
  Run(2.0);
  EXPECT_EQ(Held(), 0u);
  // Finished particles keep their slots, so an empty list proves more than a held count of 0:
  // nothing was ever spawned.
  EXPECT_TRUE(CSceneMgr::Instance()->Particles().empty());
}

TEST_F(SceneManagerTest, InfoSetsTheKindsBoxAndDefaultTexture) {
  SceneInfo& info = SceneInfo::Instance();
  // An empty name selects the kind's own default texture, and kind 1 also brings a flatter box
  // than kind 3 below, 20 up and down where that has 50.
  info.Set(1, "", 2.0f, 3.0f, 4.0);
  EXPECT_EQ(info.texture_name, "firefly");
  EXPECT_EQ(info.half_width, 50.0f);
  EXPECT_EQ(info.top, 20.0f);
  EXPECT_EQ(info.half_depth, 50.0f);
  EXPECT_EQ(info.bottom, -20.0f);
  EXPECT_EQ(info.speed, 2.0f);
  EXPECT_EQ(info.size, 3.0f);
  EXPECT_EQ(info.rate, 4.0);
  info.Set(3, "rain", 1.0f, 1.0f, 1.0);
  EXPECT_EQ(info.texture_name, "rain");
  EXPECT_EQ(info.top, 50.0f);
  EXPECT_EQ(info.bottom, -50.0f);
}

TEST_F(SceneManagerTest, APanOfNoTimeJumps) {
  ScenePan& pan = ScenePan::Instance();
  // With no time to turn in, start and end become the same angles, and Orientation gives the end
  // without an update.
  pan.Set(0.0, 90.0f, 0.0f, 0.0f);
  D3DXVECTOR3 look, up;
  pan.Orientation(&look, &up);
  const D3DXVECTOR3 expected = LookOf(90.0f * tovrane::SceneDegree);
  EXPECT_NEAR(look.x, expected.x, 1e-6);
  EXPECT_NEAR(look.z, expected.z, 1e-6);
  EXPECT_NEAR(up.y, 1.0f, 1e-6);
  EXPECT_EQ(pan.start[0], pan.end[0]);
}

TEST_F(SceneManagerTest, ATwoSecondPanTurnsAlongTheShorterArcAndStays) {
  SceneInfo::Instance().Set(7, "*", 1.0f, 1.0f, 0.0);
  ScenePan& pan = ScenePan::Instance();
  // A turn starts at the last target, so this jump fixes the start at yaw 0 before the real turn
  // is set.
  pan.Set(0.0, 0.0f, 0.0f, 0.0f);
  pan.Set(2.0, 270.0f, 0.0f, 0.0f);
  CSceneMgr::Exec(false);
  Run(1.0);
  D3DXVECTOR3 look, up;
  pan.Orientation(&look, &up);
  // Halfway is -45 degrees, not 135.
  const D3DXVECTOR3 halfway = LookOf(-kScenePi / 4.0f);
  EXPECT_NEAR(look.x, halfway.x, 1e-5);
  EXPECT_NEAR(look.z, halfway.z, 1e-5);
  // Four seconds have now passed in a turn of two. The elapsed time stops at exactly the duration,
  // which keeps the camera at the end.
  Run(3.0);
  EXPECT_EQ(pan.elapsed, 2.0);
  pan.Orientation(&look, &up);
  const D3DXVECTOR3 end = LookOf(270.0f * tovrane::SceneDegree);
  EXPECT_NEAR(look.x, end.x, 1e-5);
  EXPECT_NEAR(look.z, end.z, 1e-5);
}

TEST_F(SceneManagerTest, FieldOfViewIsTakenInDegreesAndZeroMeansAThirdOfPi) {
  ScenePan& pan = ScenePan::Instance();
  EXPECT_FLOAT_EQ(pan.FieldOfView(), kScenePi / 3.0f);
  pan.SetFov(45.0f);
  EXPECT_FLOAT_EQ(pan.FieldOfView(), 45.0f * 0.017453292f);
  // An infinite angle is treated like 0 and falls back to a third of pi, so the projection gets a
  // finite angle.
  pan.SetFov(std::numeric_limits<float>::infinity());
  EXPECT_FLOAT_EQ(pan.FieldOfView(), kScenePi / 3.0f);
}

TEST_F(SceneManagerTest, AnOrientationOfNoNumbersLooksAhead) {
  ScenePan& pan = ScenePan::Instance();
  // One NaN angle spoils the whole rotation, so the orientation falls back to looking along +z
  // with +y up.
  pan.Set(0.0, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
  D3DXVECTOR3 look, up;
  pan.Orientation(&look, &up);
  EXPECT_EQ(look, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(up, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  // This jump replaces the NaN target first. The next turn would otherwise take NaN as its start,
  // and the check of a NaN time would prove nothing.
  pan.Set(0.0, 0.0f, 0.0f, 0.0f);
  pan.Set(std::numeric_limits<double>::quiet_NaN(), 90.0f, 0.0f, 0.0f);
  pan.Orientation(&look, &up);
  EXPECT_NEAR(look.x, LookOf(kScenePi / 2.0f).x, 1e-6);  // no time to turn in: at the end at once
}

TEST_F(SceneManagerTest, FinishedParticlesStayAsSlotsForTheNextSpawns) {
  SceneInfo::Instance().Set(0, "*", 100.0f, 1.0f, 1.0);  // a flake lives about 0.3 s
  CSceneMgr::Exec(false);
  // Ten seconds at 20 flakes a second make about 200 spawns, but with a life near 0.3 s only about
  // 6 flakes are alive at once. A list of 5 to 8 slots therefore shows reuse, where appending each
  // time would leave about 200.
  Run(10.0, 0.05);
  const CSceneMgr* scene = CSceneMgr::Instance();
  EXPECT_LE(scene->Particles().size(), 8u);
  EXPECT_GE(scene->Particles().size(), 5u);
  EXPECT_LT(Held(), scene->Particles().size() + 1);
}

TEST_F(SceneManagerTest, NoSizeSpawnsNothing) {
  // NaN is listed because it fails every ordered comparison, so a plain test for a size of 0 or
  // less would let it through.
  for (const float size : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    SceneInfo::Instance().Set(0, "*", 1.0f, size, 1.0);
    CSceneMgr::Exec(true);
    Run(1.0);
    EXPECT_EQ(Held(), 0u) << size;
    // The manager is released in each round so that the next size gets a new one and its own
    // pre-warm.
    CSceneMgr::Release();
  }
}

// The name becomes the suffix of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct HostileCase {
  const char* name;
  std::int32_t kind;
  float speed, size;
  double rate;
};

class SceneHostileTest : public SceneManagerTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(SceneHostileTest, StaysWithinTheParticleLimit) {
  const HostileCase& c = GetParam();
  SceneInfo::Instance().Set(c.kind, "*", c.speed, c.size, c.rate);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The camera gets values without a usable orientation as well, so the update and the draw below
  // run with both records in a bad state.
  ScenePan::Instance().Set(std::numeric_limits<double>::quiet_NaN(), 1e30f, nan, 0.0f);
  ScenePan::Instance().SetFov(nan);
  CSceneMgr::Exec(true);
  Run(3.0);
  CSceneMgr* scene = CSceneMgr::Instance();
  // This counts slots, not just live particles, so the limit also bounds the memory the list
  // takes.
  EXPECT_LE(scene->Particles().size(), tovrane::SceneMaxParticles);
  // Nothing is checked about the picture. The draw only has to get through positions and sizes
  // that may be huge.
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  tovrane::DrawEffectLayer(5, 0x80000000u);
  device_->EndScene();
}

// At 20 flakes a second for rate 1, a rate of 1e300 asks for about 2e301 flakes a second, so only
// the particle limit can end such a pre-warm. The other rows try NaN, negative and tiny rates, a
// speed of 0, and a speed and size of 1e30.
INSTANTIATE_TEST_SUITE_P(
    Values, SceneHostileTest,
    testing::Values(HostileCase{"HugeRate", 0, 1.0f, 1.0f, 1e300}, HostileCase{"NaNRate", 2, 1.0f, 1.0f, std::nan("")},
                    HostileCase{"NoSpeed", 3, 0.0f, 1.0f, 50.0}, HostileCase{"NegativeRate", 1, 1.0f, 1.0f, -5.0},
                    HostileCase{"TinyIntervalOtherKind", 9, 1.0f, 1.0f, 1e-300},
                    HostileCase{"HugeSize", 4, 1e30f, 1e30f, 1.0}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST_F(SceneManagerTest, UpdateAndDrawLeaveTheCallersCameraAndEffectViewAsTheyWere) {
  SceneInfo::Instance().Set(0, "*", 1.0f, 1.0f, 1.0);
  // The scene's camera is turned away from the caller's, so anything of it left behind would show
  // up as a difference.
  ScenePan::Instance().Set(0.0, 30.0f, 10.0f, 0.0f);
  CSceneMgr::Exec(true);
  // Both records are copied by value here. A reference would follow the changes and compare equal
  // to itself.
  const tovrane::D3DApplication before = *tovrane::GetD3DApplication();
  tovrane::EffectView::Update();
  const tovrane::EffectView view_before = tovrane::EffectView::Instance();
  // The device holds its own transforms apart from the application's record, so restoring one does
  // not restore the other and both are compared.
  D3DMATRIX transforms_before[3];
  const D3DTRANSFORMSTATETYPE types[3] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION};
  for (int i = 0; i < 3; ++i) device_->GetTransform(types[i], &transforms_before[i]);

  CSceneMgr::Instance()->Update(0.1);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  CSceneMgr::Instance()->Draw();
  device_->EndScene();

  const tovrane::D3DApplication& after = *tovrane::GetD3DApplication();
  EXPECT_EQ(after.eye, before.eye);
  EXPECT_EQ(after.look_at, before.look_at);
  EXPECT_EQ(after.up, before.up);
  // The matrices are compared byte for byte: they must be put back from a copy, since recomputing
  // them could differ in the last bits.
  EXPECT_EQ(std::memcmp(&after.view, &before.view, sizeof(D3DMATRIX)), 0);
  EXPECT_EQ(std::memcmp(&after.projection, &before.projection, sizeof(D3DMATRIX)), 0);
  EXPECT_EQ(std::memcmp(&after.world, &before.world, sizeof(D3DMATRIX)), 0);
  EXPECT_EQ(std::memcmp(after.perspective, before.perspective, sizeof(before.perspective)), 0);
  EXPECT_EQ(after.projection_aspect, before.projection_aspect);
  for (int i = 0; i < 3; ++i) {
    D3DMATRIX m;
    device_->GetTransform(types[i], &m);
    EXPECT_EQ(std::memcmp(&m, &transforms_before[i], sizeof(m)), 0) << i;
  }
  EXPECT_EQ(std::memcmp(&tovrane::EffectView::Instance(), &view_before, sizeof(view_before)), 0);
}

TEST_F(SceneManagerTest, DrawBatchesTheHeldFlakesWithTheScenesTextureWhileVisible) {
  // The picture has to exist before the start, because '*' resolves to ball_02 and the draws below
  // must carry a texture.
  WritePng("bmp/effect/ball_02.png", 8, 8, true);
  SceneInfo::Instance().Set(0, "*", 1.0f, 1.0f, 1.0);
  ScenePan::Instance().Set(0.0, 0.0f, 0.0f, 0.0f);
  CSceneMgr::Exec(true);
  tovrane::UpdateAllEffects(0.0);  // the table draws an effect once it started
  // The draws of one pass of the mask (the record keeps every earlier one too).
  const auto record_pass = [this](const std::uint32_t mask) {
    // The number of earlier records is taken first, so that the copy returned at the end holds
    // only the draws of this pass.
    const std::size_t earlier = platform::test::RecordedDraws().size();
    platform::test::RecordDraws(true);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    tovrane::DrawEffectLayer(5, mask);
    device_->EndScene();
    platform::test::RecordDraws(false);
    const std::vector<platform::test::RecordedDraw> all = platform::test::RecordedDraws();
    return std::vector<platform::test::RecordedDraw>(all.begin() + static_cast<std::ptrdiff_t>(earlier), all.end());
  };
  const std::vector<platform::test::RecordedDraw> draws = record_pass(0x80000000u);
  ASSERT_FALSE(draws.empty());
  for (const platform::test::RecordedDraw& draw : draws) {
    EXPECT_STREQ(draw.call, "DrawIndexedPrimitiveUP");
    EXPECT_EQ(draw.fvf, tovrane::ParticleFVF);
    EXPECT_EQ(draw.stride, sizeof(tovrane::ParticleVertex));
    EXPECT_NE(draw.texture, nullptr);
    // A flake is a quad of 4 vertices and 2 triangles, so a full batch of 1,024 vertices holds 256
    // flakes and 512 triangles.
    EXPECT_LE(draw.primitive_count, 512u);
  }
  // Only a batch that filled all 1,024 vertices is followed by another.
  for (std::size_t i = 0; i + 1 < draws.size(); ++i) EXPECT_EQ(draws[i].primitive_count, 512u);
  // Flakes behind the camera are left out: the box surrounds it.
  EXPECT_LT(draws.back().primitive_count + 512u * (draws.size() - 1), 600u);
  CSceneMgr::Instance()->visible = 0;
  EXPECT_TRUE(record_pass(0x80000000u).empty());
  // A pass of another mask does not draw the scene.
  CSceneMgr::Instance()->visible = 1;
  EXPECT_TRUE(record_pass(1u).empty());
}

TEST_F(SceneManagerTest, ReleaseDeletesTheManagerAndTheRecordsStay) {
  SceneInfo::Instance().Set(2, "*", 1.0f, 1.0f, 1.0);
  CSceneMgr::Exec(true);
  EXPECT_GT(Held(), 0u);
  CSceneMgr::Release();
  EXPECT_EQ(CSceneMgr::Instance(), nullptr);
  // The manager must also leave the effect table, or the next update would reach a deleted object.
  // 5 is the layer under which the scene is drawn above.
  EXPECT_EQ(tovrane::EffectTable::Instance().LiveCount(5), 0);
  // The info is a record of its own and outlives the manager, so a later start can use it again.
  EXPECT_EQ(SceneInfo::Instance().kind, 2);
  CSceneMgr::Release();  // nothing to release
}

}  // namespace
