// The laser (its last ring and tube at 0.9 of its life, its end, a tube whose band cannot be
// built), the last curse on its doubled clock (its periods in real time, the rings, the flash,
// the screen fade and the end, and a frame that crosses two late marks running only the earlier)
// and the falling strike with a stand-in model (its drop, squash, impact, fade and end, and a
// missing model).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effect/classes/elements/explode.h"
#include "effect/classes/elements/screen_fade.h"
#include "effect/classes/elements/smoke.h"
#include "effect/classes/hits/laser_curse_strike.h"
#include "effect/classes/hits/upper_hit_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/models/effect_model.h"
#include "effect/particles/particle_kinds.h"
#include "effect/runtime/effect_probe.h"
#include "field/map/field_map.h"
#include "field/model/model.h"

namespace laser_curse_strike_test {

using tovrane::CBillboard;
using tovrane::CEffect;
using tovrane::CEffectModel;
using tovrane::EffectRequest;
namespace ef = tovrane::efEffect;

// x and z differ from zero while y is 0, so the heights checked in the strike tests read directly
// as heights above the ground point.
const D3DXVECTOR3 kSpot(1.0f, 0.0f, -2.0f);
constexpr double kFrame = 0.0166667;  // 60 frames a second, rounded up (see the upper hit tests)

// Reads a flag in the object, so it may be called after the effect has ended only if the effect
// was kept alive through Keep.
bool Registered(const CEffect& effect) { return (effect.flags & tovrane::EffectRegistered) != 0; }

// Writes down the columns of every mesh built while it lives (a tube has 12, a curse ring 32).
class MeshCounter final : public ef::test::EffectProbe {
 public:
  // The probe is one global pointer. The constructor installs this object and the destructor sets
  // the pointer to null rather than to an earlier probe, so two counters must not overlap in one
  // test.
  MeshCounter() { ef::test::SetEffectProbe(this); }
  ~MeshCounter() override { ef::test::SetEffectProbe(nullptr); }
  // Copying is ruled out because the global pointer refers to one particular object, and
  // destroying a copy would switch off the original.
  MeshCounter(const MeshCounter&) = delete;
  MeshCounter& operator=(const MeshCounter&) = delete;

  // Records every build that is reported, whether or not it succeeded, since the last argument is
  // ignored.
  void MeshBuilt(const char* /*builder*/, const std::int32_t columns, std::int32_t /*rows*/, bool /*built*/) override {
    columns_.push_back(columns);
  }
  // The remaining events have empty bodies: only mesh builds matter to these tests.
  void EffectRegistered(const CEffect&) override {}
  void EffectEnded(const CEffect&) override {}
  void EffectUnregistered(const CEffect&) override {}
  void ParticleAdded(const CBillboard*, const WCHAR*, bool) override {}
  void ModelEndCalled(const CEffectModel&, bool) override {}
  void StripMade(const tovrane::CEffectThunder&, double) override {}
  void ThunderBallMade(const tovrane::CThunderBall&) override {}
  void BeamMade(const tovrane::CEffectBeam&) override {}
  void SoundStarted(const WCHAR*, std::int32_t, double, std::int64_t, bool, bool) override {}

  std::size_t Count() const { return columns_.size(); }
  const std::vector<std::int32_t>& Columns() const { return columns_; }

 private:
  std::vector<std::int32_t> columns_;
};

class SkillTest : public UpperHitTest {
 protected:
  void TearDown() override {
    // The kept effect is deleted before the shared fixture is torn down. In tests that kept
    // nothing the pointer is null, and deleting null does nothing.
    delete kept_;
    UpperHitTest::TearDown();
  }
  // Keeps the effect (owned elsewhere) and runs its first update.
  template <class Effect>
  Effect* Keep(Effect* effect) {
    // Remembers a single effect, so a test may call Keep only once. The flag has to be set before
    // the update, because an effect can end in its very first one, as the strike without a model
    // does, and the test still wants to read it.
    kept_ = effect;
    effect->flags |= tovrane::EffectOwnedElsewhere;
    tovrane::UpdateAllEffects(0.0);
    return effect;
  }
  // Returns the particles of one texture on a layer in the order the layer lists them. The laser's
  // particles are looked up on layer 5 and the curse's on layer 2.
  static std::vector<CBillboard*> Held(const std::string& texture, const std::int32_t layer) {
    std::vector<CBillboard*> held;
    for (CBillboard* particle : Particles(layer)) {
      if (TextureOf(particle) == texture) held.push_back(particle);
    }
    return held;
  }
 private:
  CEffect* kept_ = nullptr;
};

// --- The laser ---

TEST_F(SkillTest, TheLaserPulsesUntil18SecondsAndEndsAt2) {
  // Runs the laser for its whole life and counts its pulses by the meshes they build, one tube
  // each.
  constexpr float kWidth = 2.0f;
  ef::CLaser* const laser = Keep(new ef::CLaser(0.0f, 200.0f, &kSpot, kWidth, 2.0));
  const std::vector<CBillboard*> beams = Held("beam_02", 5);
  ASSERT_EQ(beams.size(), 1u);
  const auto* const beam = dynamic_cast<const tovrane::CPrimitive*>(beams[0]);
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->direction, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(beam->face_camera, 1);
  EXPECT_DOUBLE_EQ(beam->life, 2.0);
  // The texture repeats along the beam in proportion to length over width: 0.25 * 200 / 2 = 25
  // here.
  EXPECT_FLOAT_EQ(beam->start.uv[3], 0.25f * 200.0f / kWidth);
  EXPECT_FLOAT_EQ(beam->half_size_channel.x1[0], kWidth / 2.0f);
  EXPECT_EQ(beam->half_size_channel.param.easing, ef::EaseInOut05_90);
  // Created only after Keep has run the first update, so the count starts with the first pulse.
  MeshCounter meshes;
  while (meshes.Count() == 0 && laser->clock < 1.0) tovrane::UpdateAllEffects(kFrame);  // the first pulse
  EXPECT_NEAR(laser->clock, 0.05, kFrame);
  const std::vector<CEffectModel*> tubes = Live<CEffectModel>();
  ASSERT_EQ(tubes.size(), 1u);
  EXPECT_EQ(tubes[0]->align_to_axis, 1);
  EXPECT_EQ(tubes[0]->axis, laser->direction);
  EXPECT_EQ(tubes[0]->start.bottom_color, 0x64C86432u);
  // The same colour as the bottom edge but with alpha 0, so the tube fades out towards its top.
  EXPECT_EQ(tubes[0]->start.top_color, 0x00C86432u);
  EXPECT_FLOAT_EQ(tubes[0]->start.scale.y, 3.2f * kWidth);
  EXPECT_FLOAT_EQ(tubes[0]->scale_channel.x1[0], 0.8f * kWidth);
  EXPECT_EQ(tubes[0]->opacity_channel.param.easing, tovrane::EaseSquare);
  std::size_t pulses = meshes.Count();
  double last = laser->clock;
  while (Registered(*laser) && laser->clock < 3.0) {
    tovrane::UpdateAllEffects(kFrame);
    if (meshes.Count() == pulses) continue;
    // A frame is about a third of the 0.05 s between pulses, so one frame can never owe two of
    // them.
    EXPECT_EQ(meshes.Count(), pulses + 1);
    pulses = meshes.Count();
    last = laser->clock;
  }
  // 1.8 / 0.05 = 36. The last 0.2 s of the life, from 0.9 of the duration onward, make no further
  // pulse.
  EXPECT_EQ(pulses, 36u);  // 0.05 s to 1.8 s
  EXPECT_NEAR(last, 1.8, kFrame);
  // The small allowance covers the rounding of the summed clock. The pulse must still not come
  // before 1.8.
  EXPECT_GE(last, 1.8 - 1e-9);
  EXPECT_FALSE(Registered(*laser));
  // The loop would have run on to 3.0, so stopping within a frame of 2.0 shows that the laser
  // ended by itself.
  EXPECT_NEAR(laser->clock, 2.0, kFrame);
}

TEST_F(SkillTest, ATubeWhoseBandCannotBeBuiltKeepsNoTextureOrTracks) {
  Keep(new ef::CLaser(0.5f, 100.0f, &kSpot, 1.0f, 2.0));
  tovrane::UpdateAllEffects(0.05);  // the first pulse: the managers have their buffers
  // Makes the next creation in the default pool fail. It has to follow a first normal pulse:
  // before that, the particle managers would still be creating their own buffers and could take
  // the failure in the tube's place.
  platform::test::FailDefaultPoolCreations(1);
  tovrane::UpdateAllEffects(0.05);
  std::vector<CEffectModel*> tubes;
  // The tube of the first pulse was built normally and may still be alive, so the failed one is
  // picked out by its missing buffers.
  for (CEffectModel* tube : Live<CEffectModel>()) {
    if (tube->model.Buffers() == nullptr) tubes.push_back(tube);
  }
  ASSERT_EQ(tubes.size(), 1u);
  EXPECT_EQ(tubes[0]->model.Buffers(), nullptr);
  EXPECT_EQ(tubes[0]->texture, nullptr);
  // With no mesh to draw, the tube is left without its texture, its tracks and its alignment to
  // the beam.
  EXPECT_EQ(tubes[0]->scale_channel.function, ef::ChannelNone);
  EXPECT_EQ(tubes[0]->opacity_channel.function, ef::ChannelNone);
  EXPECT_EQ(tubes[0]->align_to_axis, 0);
  // The rings of both pulses are there, so the failed tube did not stop the rest of its pulse.
  EXPECT_EQ(Particles(5).size(), 3u);  // the beam and both rings
}

TEST_F(SkillTest, Id220PlaysItsSoundsBurstsAndFiresAlongTheParameter) {
  EffectRequest request;
  request.id = 220;
  request.position = kSpot;
  request.scale = 1.5f;
  request.param.x = 1.0f;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  const std::vector<ef::CLaser*> lasers = Live<ef::CLaser>();
  ASSERT_EQ(lasers.size(), 1u);
  // The parameter's x is an angle in radians from the z axis, turned into a direction in the xz
  // plane as (sin, cos).
  EXPECT_FLOAT_EQ(lasers[0]->direction.x, std::sin(1.0f));
  EXPECT_FLOAT_EQ(lasers[0]->direction.z, std::cos(1.0f));
  EXPECT_FLOAT_EQ(lasers[0]->length, 200.0f);
  // The request's scale becomes the width directly, while the length and the duration are the same
  // 200 and 2 s used in the test above.
  EXPECT_FLOAT_EQ(lasers[0]->width, 1.5f);
  EXPECT_DOUBLE_EQ(lasers[0]->duration, 2.0);
  EXPECT_EQ(Held("shine_00", 5).size(), 2u);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef925b", "ef077c", "ef048", "ef082", "ef810"}));
}

// --- The last curse ---

class LastCurseTest : public SkillTest {
 protected:
  static constexpr float kSize = 0.2f;
  // Creates the curse and runs its first update, so what that update makes is already present when
  // a test begins.
  ef::CLastCurse* Start() { return Keep(new ef::CLastCurse(&kSpot, kSize)); }
  // Runs real frames of `step` until the doubled clock reaches `until`.
  static void RunTo(ef::CLastCurse* curse, const double until, const double step) {
    while (Registered(*curse) && curse->clock < until - 1e-9) tovrane::UpdateAllEffects(step);
  }
};

// The curse's clock runs at twice the speed of the updates. All marks are given on that clock, so
// a period of 0.03 passes in 0.015 s of real time.
TEST_F(LastCurseTest, ItsPeriodsAreHalvedInRealTime) {
  ef::CLastCurse* const curse = Start();
  for (int frame = 1; frame <= 5; ++frame) {
    tovrane::UpdateAllEffects(0.015);  // doubled 0.03: one mote a frame
    EXPECT_EQ(Held("ball_02", 2).size(), static_cast<std::size_t>(frame));
    EXPECT_NEAR(curse->clock, 0.03 * frame, 1e-9);
  }
  const CBillboard* const mote = Held("ball_02", 2)[0];
  EXPECT_EQ(mote->start.color, 0xC8141450u);
  EXPECT_EQ(mote->depth_test, 0);
  // The end of the position track is the curse's centre, so the motes move inward to it.
  EXPECT_EQ(D3DXVECTOR3(mote->position_channel.x1[0], mote->position_channel.x1[1], mote->position_channel.x1[2]), kSpot);
  RunTo(curse, 1.25, 0.005);  // past the rise at 1.0
  EXPECT_EQ(curse->stage, 1);
  // The count so far is subtracted because the motes share their texture with the streaks of the
  // next step.
  const std::size_t before = Held("ball_02", 2).size();
  // From 1.26 to 1.53 in steps of 0.03 there are ten motes, all made in this one long frame.
  // Unlike the late marks, the motes catch up on every period a frame skips.
  tovrane::UpdateAllEffects(0.15);  // doubled 1.25 to 1.55: the motes of 1.26 .. 1.53 and the streaks of 1.5
  EXPECT_EQ(Held("ball_02", 2).size() - before, 10u + 2u);
  EXPECT_EQ(Held("ball_03", 2).size(), 2u);  // the two glows at 0.5
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef104"}));
}

TEST_F(LastCurseTest, RingsFlashFadeAndEndOnTheDoubledClock) {
  ef::CLastCurse* const curse = Start();
  // Every mesh build seen from here on belongs to one of the curse's rings, which the check of 32
  // columns below confirms.
  MeshCounter meshes;
  std::vector<double> rings;
  // 0.0 stands for not seen yet, so each time is written once, at the first frame in which the
  // effect appears.
  double fade = 0.0;
  double flash = 0.0;
  while (Registered(*curse) && curse->clock < 10.0) {
    // Each step moves the doubled clock by 0.02, which is where the tolerance of the checks below
    // comes from.
    tovrane::UpdateAllEffects(0.01);
    if (meshes.Count() > rings.size()) {
      rings.push_back(curse->clock);
      const std::vector<CEffectModel*> made = Live<CEffectModel>();
      ASSERT_FALSE(made.empty());
      // Relies on the newest model being the last in the list, since earlier rings may still be
      // alive.
      const CEffectModel& ring = *made.back();
      EXPECT_EQ(ring.layer, 2);
      EXPECT_EQ(ring.face_camera, 1);
      EXPECT_EQ(ring.depth_test, 0);
      EXPECT_FLOAT_EQ(ring.start.scale.x, 40.0f * kSize);
    }
    if (flash == 0.0 && !Live<ef::CExplode>().empty()) flash = curse->clock;
    if (fade == 0.0 && !Live<ef::CScreenFade>().empty()) fade = curse->clock;
  }
  ASSERT_EQ(rings.size(), 3u);
  EXPECT_EQ(meshes.Columns(), (std::vector<std::int32_t>{32, 32, 32}));
  EXPECT_NEAR(rings[0], 3.8, 0.02 + 1e-9);
  EXPECT_NEAR(rings[1], 3.9, 0.02 + 1e-9);
  EXPECT_NEAR(rings[2], 4.0, 0.02 + 1e-9);
  EXPECT_NEAR(flash, 4.5, 0.02 + 1e-9);
  EXPECT_NEAR(fade, 5.5, 0.02 + 1e-9);
  const std::vector<ef::CScreenFade*> fades = Live<ef::CScreenFade>();
  // The fade began at 5.5 and is still running when the curse ends at 6.5, so it does not depend
  // on the curse to finish.
  ASSERT_EQ(fades.size(), 1u);
  EXPECT_EQ(fades[0]->colour, 0xFF000000u);
  EXPECT_DOUBLE_EQ(fades[0]->duration, 1.5);
  EXPECT_FALSE(Registered(*curse));
  EXPECT_NEAR(curse->clock, 6.5, 0.02 + 1e-9);  // 3.25 s of real time
  EXPECT_EQ(Live<ef::CExplode>().size(), 1u);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef104", "ef104", "ef082", "ef082", "ef082", "ef929", "ef078", "ef079"}));
}

TEST_F(LastCurseTest, AFrameCrossingTwoLateMarksRunsOnlyTheEarlier) {
  ef::CLastCurse* const curse = Start();
  // Steps of 0.025 move the clock by 0.05, so it stops at 3.95, between the second ring and the
  // third.
  RunTo(curse, 3.95, 0.025);  // the rings at 3.8 and 3.9
  const std::size_t rings = Live<CEffectModel>().size();
  // 0.3 s counts as 0.6 on the curse's clock, which carries it past both 4.0 and 4.5. Only one
  // late mark is handled per frame, and the ring comes first.
  tovrane::UpdateAllEffects(0.3);  // 3.95 to 4.55: the ring at 4.0, not the flash at 4.5
  EXPECT_EQ(Live<CEffectModel>().size(), rings + 1);
  bool flashed = !Live<ef::CExplode>().empty();
  while (Registered(*curse) && curse->clock < 6.0) {
    tovrane::UpdateAllEffects(0.025);
    // Looked at after every update, because a flash that came and went between two checks would
    // otherwise be missed.
    flashed = flashed || !Live<ef::CExplode>().empty();
  }
  EXPECT_FALSE(flashed);  // the flash is lost
  // The fade at 5.5 still comes, so losing the flash does not hold up the marks that follow it.
  EXPECT_EQ(Live<ef::CScreenFade>().size(), 1u);
}

TEST_F(LastCurseTest, Id221IsATenthOfTheScale) {
  EffectRequest request;
  request.id = 221;
  request.position = kSpot;
  request.scale = 5.0f;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  const std::vector<ef::CLastCurse*> curses = Live<ef::CLastCurse>();
  ASSERT_EQ(curses.size(), 1u);
  // 5 * 0.1 = 0.5. The result is the size that the rings and the rest of the curse are scaled by.
  EXPECT_FLOAT_EQ(curses[0]->size, 0.5f);
  EXPECT_EQ(curses[0]->centre, kSpot);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef075", "ef104"}));
}

// --- The falling strike ---

class StrikeTest : public SkillTest {
 protected:
  static constexpr float kScale = 7.0f;  // M = 1
  // Writes the stand-in model as "mesh\effect\obj033.x" of the program folder.
  void WriteModel() {
    // The folder may not exist yet and the file may already be there, so both cases are accepted.
    // This must run before the strike is created, because the model is already loaded, or missing,
    // by the time Strike returns.
    std::filesystem::create_directories(program() / "mesh" / "effect");
    std::filesystem::copy_file(std::filesystem::path(ZERIN_TEST_DATA) / "effect" / "obj033.x",
                               program() / "mesh" / "effect" / "obj033.x",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Makes the strike through the factory and keeps it, which also runs its first update. Returns
  // null unless exactly one strike is alive, so callers assert the result before using it.
  ef::CVeskStrike* Strike() {
    EffectRequest request;
    request.id = 208;
    request.position = kSpot;
    request.scale = kScale;
    request.param.x = 0.25f;
    EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
    const std::vector<ef::CVeskStrike*> strikes = Live<ef::CVeskStrike>();
    return strikes.size() == 1 ? Keep(strikes[0]) : nullptr;
  }
  // Needs a loaded model, so the test checks the model pointer before calling this or Scale.
  static D3DXMATRIX World(const ef::CVeskStrike& strike) { return strike.mesh.model->model()->transform; }
  // The model's scale along x and y, read back from its world matrix (the turn is about y).
  static D3DXVECTOR2 Scale(const ef::CVeskStrike& strike) {
    const D3DXMATRIX m = World(strike);
    // A turn by an angle t about y spreads the x scale over two elements, s cos t and s sin t in
    // size, and their hypotenuse gives s back whatever the angle. The y scale is untouched by the
    // turn and can be read directly.
    return {std::hypot(m._11, m._13), m._22};
  }
};

// The steps add up to the marks of the strike: 0.25, 0.5, 0.675, 0.85, 1.25 and 1.5 s. Changing
// one of them moves every later check.
TEST_F(StrikeTest, DropsSquashesFadesAndEnds) {
  WriteModel();
  ef::CVeskStrike* const strike = Strike();
  ASSERT_NE(strike, nullptr);
  ASSERT_NE(strike->mesh.model, nullptr);
  EXPECT_FLOAT_EQ(strike->model_scale, 1.0f);
  // Half a turn is added to the requested angle.
  EXPECT_FLOAT_EQ(strike->angle, 0.25f + std::numbers::pi_v<float>);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef70z"}));
  tovrane::UpdateAllEffects(0.25);  // half way down
  EXPECT_NEAR(World(*strike)._42, kSpot.y + 12.5f, 1e-4f);
  EXPECT_NEAR(Scale(*strike).x, 1.0f, 1e-5f);
  // Nothing of the impact may appear while the model is still falling.
  EXPECT_TRUE(Live<ef::CSmoke>().empty());
  tovrane::UpdateAllEffects(0.25);  // 0.5: landed, the impact
  EXPECT_NEAR(World(*strike)._42, kSpot.y, 1e-4f);
  EXPECT_EQ(Live<ef::CSmoke>().size(), 2u);
  // 0.175 * 7 = 1.225 above the ground, so this height grows with the request's scale.
  for (const ef::CSmoke* smoke : Live<ef::CSmoke>()) EXPECT_FLOAT_EQ(smoke->position.y, kSpot.y + 0.175f * kScale);
  const std::vector<CEffectModel*> rings = Live<CEffectModel>();
  ASSERT_EQ(rings.size(), 2u);
  // Both rings are made at the impact, and the second one waits 0.07 s before it starts.
  EXPECT_DOUBLE_EQ(rings[1]->clock, -0.07);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef70z", "ef060", "ef061", "ef803"}));
  tovrane::UpdateAllEffects(0.175);  // 0.675: the squash's peak
  // At its peak the squash doubles the width and halves the height. It lies midway between the
  // landing at 0.5 and the return to normal at 0.85.
  EXPECT_NEAR(Scale(*strike).x, 2.0f, 1e-4f);
  EXPECT_NEAR(Scale(*strike).y, 0.5f, 1e-4f);
  tovrane::UpdateAllEffects(0.175);  // 0.85: back to M
  EXPECT_NEAR(Scale(*strike).x, 1.0f, 1e-5f);
  EXPECT_NEAR(Scale(*strike).y, 1.0f, 1e-5f);
  tovrane::UpdateAllEffects(0.4);  // 1.25: half faded
  EXPECT_FLOAT_EQ(strike->mesh.alpha_a, 0.5f);
  EXPECT_TRUE(Registered(*strike));
  tovrane::UpdateAllEffects(0.25);  // 1.5: the end
  EXPECT_FALSE(Registered(*strike));
  // The impact added three sounds to the one played at creation. Still having four at the end
  // shows that none of the later updates triggered it again.
  EXPECT_EQ(Sounds().size(), 4u);  // one impact
}

TEST_F(StrikeTest, AMissingModelEndsAtTheFirstUpdateWithItsSoundPlayed) {
  // WriteModel is not called here, so the strike finds no model. Its first update has already run
  // inside Strike, which is why no further update is needed before the checks.
  ef::CVeskStrike* const strike = Strike();
  ASSERT_NE(strike, nullptr);
  EXPECT_EQ(strike->mesh.model, nullptr);
  // Reading the ended strike is possible only because Keep marked it as owned elsewhere before
  // that update.
  EXPECT_FALSE(Registered(*strike));
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef70z"}));
}

}  // namespace laser_curse_strike_test
