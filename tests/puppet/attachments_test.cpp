// The shadow's passes and quad, the trails' samples, widths, fades and texture coordinates, and
// the points and resources other subsystems ask a puppet for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/scene/core.h"
#include "core/scene3d/shadows.h"
#include "puppet/animation/anime_scope.h"
#include "puppet/animation/player.h"
#include "puppet/attachments/shadow.h"
#include "puppet/attachments/trail.h"
#include "puppet/definitions/events.h"
#include "puppet_fixture.h"

namespace attachments_test {

using namespace tovrane;
using namespace tovrane::puppet;
using namespace tovrane::puppet::test;

namespace {

using shadow_mesh_t = core::ROUND_SHADOW::shadow_t;

// The tests share the mesh with the shadow and inspect the vertices and indices that an update
// adds to it.
struct Shadow : ::testing::Test {
  std::shared_ptr<shadow_mesh_t> mesh = std::make_shared<shadow_mesh_t>(nullptr);

  // The shadow takes ownership of the locaters made here, one for each given position, and holds
  // the mesh jointly with the fixture.
  implement_t::shadow_t Make(float base_size, float percentage, std::vector<D3DXVECTOR3> at = {},
                             const D3DXVECTOR3& offset = D3DXVECTOR3(0.0f, 0.0f, 0.0f)) {
    std::vector<std::unique_ptr<locater_t>> points;
    for (const D3DXVECTOR3& point : at) points.push_back(std::make_unique<FixedLocater>(point));
    return implement_t::shadow_t(mesh, std::move(points), offset, base_size, percentage);
  }
  // The colour keeps its alpha in the top byte.
  static std::uint32_t Alpha(const implement_t::shadow_t& shadow) { return shadow.colour >> 24; }
};

TEST_F(Shadow, AlphasAboveTheQuadsAlphaDrawItInSeveralPasses) {
  auto shadow = Make(1.0f, 100.0f);
  // Setting the alpha works with the strength so far, giving one pass at 255. Only the update
  // brings in the size and changes the number of passes.
  shadow.set_alpha(255);
  EXPECT_EQ(shadow.passes, 1);
  EXPECT_EQ(Alpha(shadow), 255u);
  shadow.update(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 8.0f);  // (8 x 1)^(1/3) = 2, held at 1.5
  EXPECT_FLOAT_EQ(shadow.strength, 1.5f);
  EXPECT_EQ(shadow.passes, 2) << "v = 382";
  // At strength 1.5 the alpha would be 255 x 1.5 = 382, more than one quad can carry. It is split
  // over two passes of 191, or 0xBF. The passes share four vertices and add six indices each,
  // hence 12.
  EXPECT_EQ(Alpha(shadow), 191u);
  EXPECT_EQ(mesh->vertices.size(), 4u);
  EXPECT_EQ(mesh->indices.size(), 12u);
  for (const auto& vertex : mesh->vertices) EXPECT_EQ(vertex.diffuse, 0xBFFFFFFFu);
}

TEST_F(Shadow, StrengthFollowsSizeAndPercentageAndAFaintShadowAddsNothing) {
  auto shadow = Make(1.0f, 50.0f);
  // Strength is the cube root of 1 times 50 percent, 0.5, so an alpha of 16 comes to 8 and is left
  // out, while 18 comes to 9 and is drawn.
  shadow.set_alpha(16);
  shadow.update(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(shadow.strength, 0.5f);
  EXPECT_EQ(Alpha(shadow), 8u);
  EXPECT_TRUE(mesh->indices.empty()) << "an alpha of 8 or less adds nothing";
  shadow.set_alpha(18);
  // The mesh is still in the same frame. An update that was too faint to add a quad must not count
  // as this frame's quad, or this one would add nothing.
  shadow.update(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f);
  EXPECT_EQ(mesh->indices.size(), 6u);
}

TEST_F(Shadow, OneQuadPerMeshFrameAtTheCentreOfItsPoints) {
  auto shadow = Make(2.0f, 100.0f, {D3DXVECTOR3(0.0f, 5.0f, 0.0f), D3DXVECTOR3(4.0f, 1.0f, 0.0f),
                                    D3DXVECTOR3(2.0f, 3.0f, 6.0f)});
  shadow.set_alpha(255);
  // The position passed in lies far from the points, so the corners checked below show that the
  // points decide where the quad goes. Their mean is x = 6 / 3 and z = 6 / 3; the middle of their
  // extent would give z = 3 instead.
  shadow.update(D3DXVECTOR3(100.0f, 0.0f, 100.0f), 1.0f);
  shadow.update(D3DXVECTOR3(100.0f, 0.0f, 100.0f), 1.0f);
  ASSERT_EQ(mesh->vertices.size(), 4u) << "once in a mesh frame";
  // Quad corners at the centre (2, 2) +- half of size x base size, 0.2 above the ground.
  EXPECT_FLOAT_EQ(mesh->vertices[0].x, 1.0f);
  EXPECT_FLOAT_EQ(mesh->vertices[0].z, 1.0f);
  EXPECT_FLOAT_EQ(mesh->vertices[3].x, 3.0f);
  EXPECT_FLOAT_EQ(mesh->vertices[3].z, 3.0f);
  EXPECT_FLOAT_EQ(mesh->vertices[0].y, 0.2f);
  EXPECT_EQ(mesh->vertices[3].u, 1.0f);
  EXPECT_EQ(mesh->vertices[3].v, 1.0f);
  // The test does by hand what drawing does to the mesh: it empties both lists and changes the
  // stamp. The new stamp is what allows the shadow to add its quad again.
  mesh->vertices.clear();
  mesh->indices.clear();
  mesh->last_stamp = 7;  // the mesh drew: a new frame
  shadow.update(D3DXVECTOR3(100.0f, 0.0f, 100.0f), 1.0f);
  EXPECT_EQ(mesh->vertices.size(), 4u);
  // Strength 2^(1/3): 321, two passes over the same four vertices.
  EXPECT_EQ(mesh->indices, (std::vector<unsigned short>{0, 2, 1, 3, 1, 2, 0, 2, 1, 3, 1, 2}));
}

TEST_F(Shadow, TwoPointsTakeTheirMidpointAndTheOffsetMovesTheQuad) {
  auto shadow = Make(1.0f, 100.0f, {D3DXVECTOR3(0.0f, 9.0f, 0.0f), D3DXVECTOR3(4.0f, 1.0f, 2.0f)},
                     D3DXVECTOR3(1.0f, 0.5f, -1.0f));
  shadow.set_alpha(255);
  shadow.update(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 2.0f);
  // The midpoint in x and z is (2, 1), and the offset moves it to (3, 0). The points' own heights
  // play no part.
  EXPECT_EQ(shadow.position, D3DXVECTOR3(3.0f, 0.0f, 0.0f));
  ASSERT_EQ(mesh->vertices.size(), 4u);
  // The vertical offset shows in the quad and not in the position: 0.2 above the ground plus 0.5.
  // The left edge is 3 less half of size 2 times base size 1.
  EXPECT_FLOAT_EQ(mesh->vertices[0].y, 0.7f);
  EXPECT_FLOAT_EQ(mesh->vertices[0].x, 2.0f);
}

TEST_F(Shadow, HugeStrengthsAndFullMeshesStayBounded) {
  // An extreme percentage must not turn into an endless number of passes. At six indices a pass,
  // the bound below allows 65536 of them.
  auto shadow = Make(1.0f, 1e30f);
  shadow.set_alpha(255);
  shadow.update(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f);
  EXPECT_GT(shadow.passes, 1);
  EXPECT_LE(mesh->indices.size(), std::size_t{6} * 65536);
  // A further quad would use vertices 65534 to 65537, and a 16-bit index ends at 65535. The
  // changed stamp opens a new frame, so a full mesh is the only reason to add nothing.
  mesh->vertices.resize(65534);
  mesh->last_stamp = 9;
  auto second = Make(1.0f, 100.0f);
  second.set_alpha(255);
  second.update(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f);
  EXPECT_EQ(mesh->vertices.size(), 65534u) << "no quad past the 16-bit indices";
}

// A trail between two fixed points, A at the origin and B one unit up.
struct Trail : ::testing::Test {
  // The trail holds these settings jointly with the fixture, and each test fills them in before it
  // makes its trail.
  std::shared_ptr<implement_t::locus_param_t> params = std::make_shared<implement_t::locus_param_t>();

  std::shared_ptr<implement_t::locus_t> Make(std::uint32_t uv_mode = 0, float repeat = 1.0f) {
    return std::make_shared<implement_t::locus_t>(std::make_unique<FixedLocater>(D3DXVECTOR3(0.0f, 0.0f, 0.0f)),
                                                  std::make_unique<FixedLocater>(D3DXVECTOR3(0.0f, 1.0f, 0.0f)),
                                                  params, nullptr, uv_mode, repeat);
  }
};

TEST_F(Trail, AGrowthEndScaleOfOneKeepsTheFullWidthFromTheFirstSample) {
  params->growth_scale = 1.0f;
  auto trail = Make();
  // The first sample is taken even though no time passes, so a trail has something to show from
  // its start. The second call, also with a step of 0, adds none.
  trail->sample(0.0);
  trail->sample(0.0);
  ASSERT_EQ(trail->samples.size(), 1u) << "a step of 0 samples only the first time";
  trail->update(0.01);
  // Each sample gives two vertices, A's and then B's. A sits at the origin and B one unit up, so
  // the height of vertex 1 is the trail's width.
  EXPECT_FLOAT_EQ(trail->colour_strip[1].y, 1.0f);
  EXPECT_FLOAT_EQ(trail->white_strip[1].y, 1.0f);
}

TEST_F(Trail, SamplesGrowToTheEndScaleOverTheGrowthTime) {
  params->growth_scale = 3.0f;
  params->growth_time = 0.5;
  params->growth_easing = 0;  // linear
  auto trail = Make();
  trail->sample(0.0);
  trail->update(0.25);
  // After 0.25 of 0.5 s the growth is one half, and linearly from 1 to 3 that is a width of 2.
  EXPECT_FLOAT_EQ(trail->colour_strip[1].y, 2.0f);
  // The updates add up to 0.75 s, more than the growth time, and the growth is held at 1 rather
  // than running past the end scale.
  trail->update(0.5);
  EXPECT_FLOAT_EQ(trail->colour_strip[1].y, 3.0f);
  EXPECT_DOUBLE_EQ(trail->samples[0].growth, 1.0);
}

TEST_F(Trail, AFadeTimeOfZeroShowsNothingAfterTheFirstUpdate) {
  params->fade_time = 0.0;
  params->duration = 0.05;
  auto trail = Make();
  trail->sample(0.0);
  // The result says whether the trail is still needed, not whether it shows anything. At 0.01 s it
  // has no samples but may still emit until 0.05 s; at 0.11 s both are over.
  EXPECT_TRUE(trail->update(0.01)) << "the emission runs on";
  EXPECT_TRUE(trail->samples.empty()) << "the faded samples are dropped";
  EXPECT_FALSE(trail->update(0.1)) << "faded and past the emission end";
}

TEST_F(Trail, FadingTakesTheColoursAlphaDownAlongTheEasing) {
  params->colour = 0xC8102030u;
  params->fade_time = 1.0;
  params->fade_easing = 0;
  auto trail = Make();
  trail->sample(0.0);
  trail->update(0.25);
  EXPECT_EQ(trail->colour_strip[0].diffuse, 0x96102030u);  // (1 - 0.25) x 200 + 0.5
  // The white strip takes the same faded alpha, 0xC8 x 0.75 = 0x96, and keeps its own colour at
  // full white.
  EXPECT_EQ(trail->white_strip[1].diffuse, 0x96FFFFFFu);
}

TEST_F(Trail, TextureCoordinatesRunAlongTheTrailByMode) {
  struct expected_t {
    std::uint32_t mode;
    float newest[4];  // u, v of A, then of B, at the newest sample (ratio 1, repeat 2)
  };
  // In mode 0, u goes from 0 at A to 1 at B and v is the ratio times the repeat, 1 x 2. Mode 1
  // swaps u and v. Mode 2 takes 1 minus each value of mode 0, so v becomes 1 - 2 = -1, and mode 3
  // is mode 2 swapped.
  for (const expected_t& expected : {expected_t{0, {0.0f, 2.0f, 1.0f, 2.0f}}, expected_t{1, {2.0f, 0.0f, 2.0f, 1.0f}},
                                     expected_t{2, {1.0f, -1.0f, 0.0f, -1.0f}},
                                     expected_t{3, {-1.0f, 1.0f, -1.0f, 0.0f}}}) {
    auto trail = Make(expected.mode, 2.0f);
    trail->sample(0.0);
    trail->update(0.1);
    EXPECT_EQ(trail->colour_strip[0].u, expected.mode >= 2 ? 1.0f : 0.0f)
        << "the only sample's ratio is 0 while its time is 0: mode " << expected.mode;
    trail->sample(0.1);
    // With a second sample the newest one has ratio 1, and its two vertices are 2 and 3 of the
    // strip.
    trail->update(0.1);
    const auto& strip = trail->colour_strip;
    EXPECT_FLOAT_EQ(strip[2].u, expected.newest[0]) << expected.mode;
    EXPECT_FLOAT_EQ(strip[2].v, expected.newest[1]) << expected.mode;
    EXPECT_FLOAT_EQ(strip[3].u, expected.newest[2]) << expected.mode;
    EXPECT_FLOAT_EQ(strip[3].v, expected.newest[3]) << expected.mode;
    EXPECT_FLOAT_EQ(trail->white_strip[3].v, expected.newest[3]) << expected.mode;
  }
}

TEST_F(Trail, AnEndlessTrailKeepsOnlyItsLiveSamples) {
  params->fade_time = 0.1;
  auto trail = Make();
  for (int i = 0; i < 1000; ++i) {
    trail->sample(1.0 / 60);
    trail->update(1.0 / 60);
  }
  // A fade of 0.1 s spans about 6 frames at 60 a second. The bound of 30 leaves room for faded
  // samples not yet removed but fails if the 1000 samples pile up.
  EXPECT_LT(trail->samples.size(), 30u);
  EXPECT_EQ(trail->colour_strip.size(), 2 * trail->samples.size());
}

// Trails begun by an animation's event on a puppet in a scene core.
struct PuppetTrails : ::testing::Test {
  Definitions definitions;
  std::shared_ptr<RecordingHolder::log_t> log = std::make_shared<RecordingHolder::log_t>();
  std::shared_ptr<core::core_t> core = pre_shared::make<core::core_t>();
  std::shared_ptr<puppet_t> puppet;

  void SetUp() override {
    // The trail's edge points are indices into these names, so 0 is the hand and 1 the tip, the
    // two positions given to the puppet below.
    definitions.rec().locater_names = {wstring_t(u"hand"), wstring_t(u"tip")};
    definitions.rec().trail = std::make_unique<trail_t>();
    definitions.rec().trail->edge_points[0] = 0;
    definitions.rec().trail->edge_points[1] = 1;
    auto params = std::make_shared<implement_t::locus_param_t>();
    params->fade_time = 0.2;
    params->sample_rate = 120;
    auto swing = std::make_shared<implement_t::anime_inf_t>();
    swing->timing->parts = std::make_shared<const std::vector<anime_part_t>>(
        std::vector<anime_part_t>{Part(anime_part_named, "SWING")});
    swing->events.emplace(0.1, std::make_unique<begin_locus_t>(-1, params));
    // The record is built here instead of through the definitions helper so that its event can
    // carry this test's own trail settings.
    definitions.rec().animations[string_t("SWING")] = swing;
    puppet = MakePuppet(log, {{"STAND", 1.0}, {"SWING", 1.0}}, 60,
                        {{"hand", D3DXVECTOR3(0.0f, 1.0f, 0.0f)}, {"tip", D3DXVECTOR3(0.0f, 3.0f, 0.0f)}}, 1.0f,
                        core.get());
  }
  void Step(double delta) {
    advancer::state_t state;
    state.delta = delta;
    state.running = true;
    puppet->get()->advance(state);
  }
  // A puppet whose animation runs `frames` frames a second plays a 10 s swing that begins a trail
  // of `rate` samples a second and `fade` seconds at once; the trail, one frame in.
  std::shared_ptr<implement_t::locus_t> SwingWithTrail(std::int32_t rate, double fade, std::int32_t frames) {
    puppet = MakePuppet(log, {{"STAND", 1.0}, {"SWING", 10.0}}, frames,
                        {{"hand", D3DXVECTOR3(0.0f, 1.0f, 0.0f)}, {"tip", D3DXVECTOR3(0.0f, 3.0f, 0.0f)}}, 1.0f,
                        core.get());
    auto params = std::make_shared<implement_t::locus_param_t>();
    params->sample_rate = rate;
    params->fade_time = fade;
    auto& swing = *definitions.rec().animations[string_t("SWING")];
    // The fixture's event at 0.1 is removed, so exactly one trail begins, and it does so at time
    // 0. This has to be done before the swing is requested.
    swing.events.clear();
    swing.events.emplace(0.0, std::make_unique<begin_locus_t>(-1, params));
    playing = puppet->set_anime(string_t("SWING"), 10, true, false);
    Step(1.0 / 60);
    // The result is null when no trail was begun, so callers assert it before use.
    return puppet->get()->trails() ? puppet->get()->trails()->list.front() : nullptr;
  }

  // Holds the request made by SwingWithTrail after that function returns. A local pointer would
  // release it there and end the swing with its trail.
  std::shared_ptr<implement_t::passive_t> playing;
};

TEST_F(PuppetTrails, AnAnimationsTrailSamplesAtItsRateUntilTheAnimationIsReplaced) {
  auto swing = puppet->set_anime(string_t("SWING"), 10, true, false);
  // The event is at 0.1, so nothing has begun at 0.05; the next step takes the clock to 0.15.
  Step(0.05);
  EXPECT_FALSE(puppet->get()->trails());
  Step(0.1);
  ASSERT_TRUE(puppet->get()->trails());
  ASSERT_EQ(puppet->get()->trails()->list.size(), 1u);
  const auto trail = puppet->get()->trails()->list.front();
  log->updates.clear();
  Step(0.1);
  // Once a trail is running, 0.1 s at 120 samples a second makes 12 sub-steps, where the
  // animation's own 60 frames a second would make 6.
  EXPECT_EQ(log->updates.size(), 12u) << "cut into steps of the trail's rate";
  EXPECT_GE(trail->samples.size(), 5u);
  // The second edge is the tip, at height 3.
  EXPECT_FLOAT_EQ(trail->colour_strip[1].y, 3.0f);
  swing.reset();
  Step(0.05);  // the stand animation replaces the swing
  const std::size_t taken = trail->samples.size() + 0;
  Step(0.05);
  EXPECT_LE(trail->samples.size(), taken) << "no sample after the animation ended";
  // Longer than the fade of 0.2 s, so every sample is gone and the puppet lets go of the trail.
  // The local pointer keeps the object itself alive.
  Step(0.5);
  EXPECT_TRUE(puppet->get()->trails()->list.empty()) << "dropped once faded";
}

TEST_F(PuppetTrails, AHostileSampleRateAndFadeStayBoundedPerFrameAndInLiveSamples) {
  // Taken literally, this rate would need over 33 million sub-steps in a frame, and with a fade of
  // 1000 s nothing fades during the 5 s run. The counts below can therefore only be held down by
  // the limits.
  const auto trail = SwingWithTrail(2000000000, 1000.0, 60);
  ASSERT_TRUE(trail);
  std::size_t most_steps = 0;
  for (int frame = 0; frame < 300; ++frame) {  // 5 s of puppet time
    log->updates.clear();
    Step(1.0 / 60);
    most_steps = std::max(most_steps, log->updates.size());
    // Samples before first_live have faded out but are still stored, so the live ones are counted
    // from there.
    ASSERT_LE(trail->samples.size() - static_cast<std::size_t>(trail->first_live), 512u) << "frame " << frame;
  }
  EXPECT_LE(most_steps, 16u) << "the trail's rate cuts a frame into a bounded number of sub-steps";
  // The limits must not stop sampling altogether: the trail has to hold more than a single frame's
  // worth of sub-steps.
  EXPECT_GT(trail->samples.size(), 16u);
  EXPECT_LE(trail->samples.size(), 1024u) << "the storage stays within twice the live bound";
}

TEST_F(PuppetTrails, AFastAnimationSpreadsItsTrailsSamplesOverTheFrame) {
  // An animation of 60,000 frames a second cuts each 1/60 s frame into 1,000 sub-steps; the
  // trail of 120 samples a second takes two of them.
  const auto trail = SwingWithTrail(120, 100.0, 60000);
  ASSERT_TRUE(trail);
  for (int frame = 0; frame < 10; ++frame) {
    const std::size_t before = trail->samples.size();
    log->updates.clear();
    Step(1.0 / 60);
    // The finer of the two rates sets the sub-steps. Here that is the animation's, and the trail's
    // lower rate must not make them coarser.
    EXPECT_EQ(log->updates.size(), 1000u) << "the animation keeps its own steps";
    // The trail spaces its samples by its own rate: one for each sub-step would give 1000 instead
    // of 2. With a fade of 100 s none are dropped meanwhile, so the difference in size is the
    // number taken.
    EXPECT_EQ(trail->samples.size() - before, 2u) << "frame " << frame;
  }
}

TEST_F(PuppetTrails, NoTrailWithoutASceneCoreOrATrailSetting) {
  // The puppet was made in SetUp, when the setting was still there. Removing it from the
  // definition is enough, because it is looked up when the event begins a trail.
  definitions.rec().trail.reset();
  auto swing = puppet->set_anime(string_t("SWING"), 10, true, false);
  // This passes the event at 0.1, so it does fire, but without the setting it begins nothing.
  Step(0.2);
  EXPECT_FALSE(puppet->get()->trails());
}

TEST_F(PuppetTrails, PointsByNameAndIndex) {
  implement_t& implement = *puppet->get();
  // An empty name, an unknown name and an index outside 0 to 1 all give null, so callers have to
  // check the result.
  EXPECT_EQ(implement.get_locater(wstring_t()), nullptr);
  EXPECT_EQ(implement.get_locater(wstring_t(u"elbow")), nullptr);
  ASSERT_NE(implement.get_locater(wstring_t(u"tip")), nullptr);
  EXPECT_EQ(*implement.get_locater_by_index(1)->position(), D3DXVECTOR3(0.0f, 3.0f, 0.0f));
  EXPECT_EQ(implement.get_locater_by_index(2), nullptr);
  EXPECT_EQ(implement.get_locater_by_index(-1), nullptr);
  std::vector<texture_ptr_t> textures;
  implement.collect_textures(textures);
  std::vector<std::shared_ptr<CModel>> models;
  implement.collect_accessory_models(models);
  EXPECT_TRUE(textures.empty());
  EXPECT_TRUE(models.empty());
}

TEST_F(PuppetTrails, ASpritePuppetsShadowIsMadeAgainOnItsClone) {
  // The puppet has only two points. Index 0 gives the shadow its one locater, and 5 is skipped
  // without making the shadow fail.
  definitions.rec().shadow_points = {0, 5};
  implement_t& implement = *puppet->get();
  implement.make_shadow(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f);
  EXPECT_EQ(implement.shadow(), nullptr) << "a base size of 0 makes none";
  implement.make_shadow(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.5f, 80.0f);
  ASSERT_NE(implement.shadow(), nullptr);
  EXPECT_EQ(implement.shadow()->points.size(), 1u) << "index 5 names no point";
  auto clone = puppet->clone();
  ASSERT_TRUE(clone);
  // The clone gets a shadow with the same base size and percentage, and both add their quads to
  // one shared mesh.
  ASSERT_NE(clone->get()->shadow(), nullptr);
  EXPECT_EQ(clone->get()->shadow()->mesh, implement.shadow()->mesh) << "one mesh for all";
  EXPECT_FLOAT_EQ(clone->get()->shadow()->base_size, 1.5f);
  EXPECT_FLOAT_EQ(clone->get()->shadow()->percentage, 80.0f);
}

}  // namespace

}  // namespace attachments_test
