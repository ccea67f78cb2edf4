// The 3D part of a scene: the eye goal, camera shakes, the widening of the field of view on
// narrow screens, field loads, the effect groups under the story scene, what each field pass
// draws, and the shake's noise kept out of the game's random sequence.
#include "core/scene3d/has_3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/settings/settings_values.h"
#include "core/scene/scene_fixture.h"
#include "device/objects/d3d_object.h"
#include "fieldbase/field_camera.h"
#include "scene3d_fakes.h"
#include "support/test_names.h"
#include "tlib/sys/random.h"

namespace {

using tovrane::core::has_3d_t;

class scene_3d_t : public has_3d_t {};

// Builds a step whose frame_time and delta are equal, as in a running scene that nothing holds
// back. The other fields keep their defaults.
tovrane::advancer::state_t Step(const double seconds) {
  tovrane::advancer::state_t state;
  state.frame_time = state.delta = seconds;
  state.running = true;
  return state;
}

// Works on the part directly, without a core, window or device. Part and Context hand out
// references into scene_, so what a test sets there is what the next advance sees.
class Has3dTest : public ::testing::Test {
 protected:
  has_3d_t::implement_t& Part() { return scene_.part(); }
  has_3d_t::context_t& Context() { return Part().context(); }

  scene_3d_t scene_;
};

TEST_F(Has3dTest, AnEyeGoalWithFactorsOfOneOrLessIsReachedInTheFirstUpdate) {
  Part().set_target(D3DXVECTOR3(10.0f, 0.0f, 0.0f), 1.0f);
  // All speed factors are 1 or less, so the camera does not ease towards the goal but arrives in
  // one update, however short the step is.
  Part().set_view_angles(0.5f, 0.3f, 120.0f, 1.0f, 0.5f, 1.0f);
  ASSERT_NE(Context().eye_goal, nullptr);
  Part().advance(Step(1.0 / 60));
  EXPECT_EQ(Context().eye_goal, nullptr);
  // The goal is an eye position, and angle and distance are worked back from it, so the results
  // are compared with a tolerance.
  EXPECT_NEAR(Context().applied.camera.axis, 0.5f, 1e-5);
  EXPECT_NEAR(Context().applied.camera.zoom, 120.0f, 1e-3);
}

TEST_F(Has3dTest, AnEyeGoalAFewThousandthsAwaySnapsExactly) {
  // Factors this far above 1 rule out the direct arrival of the test before. Only closeness to the
  // goal can end it.
  Context().applied.camera_speeds.fill(1000.0f);
  Context().applied.camera = {{0.0f, 0.0f, 0.0f}, 0.25f, 0.4f, 100.0f};
  Part().set_target(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1000.0f);
  // Taken from the applied camera, which therefore has to be set first. The goal lies 0.005 off
  // the present eye on each axis.
  const D3DXVECTOR3 goal = ComputeCameraEye(Context().applied.camera) - D3DXVECTOR3(0.005f, 0.005f, 0.005f);
  Context().eye_goal = std::make_unique<tovrane::core::eye_goal_t>(
      tovrane::core::eye_goal_t{0.0f, 0.0f, 0.0f, goal, {50.0f, 50.0f, 50.0f}});
  // A step of no time cannot move the camera by easing, so any change comes from the snap.
  Part().advance(Step(0.0));
  EXPECT_EQ(Context().eye_goal, nullptr);
  const auto exact = tovrane::graphic::raw_camera_t::from_eye_and_target(goal, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  // Compared exactly on purpose: the snap takes over the values computed from the goal itself, not
  // something close to them.
  EXPECT_EQ(Context().applied.camera.axis, exact.yaw);
  EXPECT_EQ(Context().applied.camera.angle, exact.pitch);
  EXPECT_EQ(Context().applied.camera.zoom, exact.distance);
}

TEST_F(Has3dTest, AShakeFadesOverItsDurationAndLeavesItsLastAmplitude) {
  Part().shake(2.0f, 1.0);
  // The amplitude falls in a straight line: half of the 1.0 s has passed, so 2.0 has dropped to
  // 1.0. At the full second it reaches 0 and the shake leaves the list.
  Part().advance(Step(0.5));
  EXPECT_FLOAT_EQ(Context().applied.shake, 1.0f);
  Part().advance(Step(0.5));
  EXPECT_TRUE(Context().shakes.empty());
  EXPECT_EQ(Context().applied.shake, 0.0f);
  // With no shake left in the list an advance does not write the amplitude, so a value set by hand
  // stays.
  Context().applied.shake = 0.25f;
  Part().advance(Step(0.5));
  EXPECT_EQ(Context().applied.shake, 0.25f);
}

TEST_F(Has3dTest, LightSlotsAreFoundAndSetUpToSeven) {
  Context().applied.light_enabled[0] = 1;
  // The search returns the lowest slot not in use, which is 1 once slot 0 is taken.
  EXPECT_EQ(Part().find_free_light(), 1);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  EXPECT_TRUE(Part().set_light(7, light));
  EXPECT_EQ(Context().applied.lights[7].Type, D3DLIGHT_POINT);
  // Valid slots are 0 to 7. An index past the end is refused with false.
  EXPECT_FALSE(Part().set_light(8, light));
}

struct widening_case_t {
  std::string name;
  std::int32_t width, height;
  // The expected field of view after the load, divided by the one in the field settings.
  double factor;
};

class FieldOfViewWidening : public ::testing::TestWithParam<widening_case_t> {
 protected:
  // The cases write the screen size into the global settings, which have to be reset for the tests
  // that follow.
  void TearDown() override { tovrane::Settings() = {}; }
};

TEST_P(FieldOfViewWidening, FollowsTheScreenAspect) {
  const widening_case_t& c = GetParam();
  tovrane::Settings().ScreenWidth = c.width;
  tovrane::Settings().ScreenHeight = c.height;
  // Declared before the scene and so destroyed after it. The part's end still looks at the hook
  // and receiver kept here.
  const fake_field_scene_t field;
  scene_3d_t scene;
  const float fov = tovrane::SFieldSetting().perspective.fov;
  // The loader adds no objects, since its success is all that the load needs to apply the
  // perspective.
  EXPECT_TRUE(scene.part().load_field([](auto&, auto&, auto&) { return true; }));
  EXPECT_NEAR(scene.part().context().applied.perspective.fov / fov, c.factor, 1e-3);
  EXPECT_NEAR(scene.part().context().perspective->fov / fov, c.factor, 1e-3);
}

// Only screens narrower than 16:9 are widened. For 4:3 the factor is 1.294, less than the plain
// ratio of the two aspects, 1.333. Wider screens keep 1, so the view is never narrowed.
INSTANTIATE_TEST_SUITE_P(Screens, FieldOfViewWidening,
                         ::testing::Values(widening_case_t{"four by three", 1024, 768, 1.294},
                                           widening_case_t{"sixteen by nine", 1280, 720, 1.0},
                                           widening_case_t{"twenty-one by nine", 2520, 1080, 1.0}),
                         test_support::ByName());

TEST_F(Has3dTest, AFieldLoadReleasesTheOldObjectsAndHoldsTheModelTable) {
  fake_field_scene_t field;
  fake_field_object_t first(u"first"), second(u"second");
  EXPECT_TRUE(Part().load_field([&](auto&, auto&, std::vector<tovrane::core::field_object_t*>& objects) {
    // The null entry is dropped at the load, which leaves two objects out of three.
    objects = {&first, nullptr, &second};
    return true;
  }));
  EXPECT_EQ(Part().field_objects().size(), 2u);
  EXPECT_EQ(field.recomputes, 1);
  EXPECT_FALSE(field.hold);
  EXPECT_EQ(field.global_receiver, &Part());
  // An empty loader makes the load fail, but the old objects are released first and a new map is
  // made all the same. That is why the map is not null and the count of maps is 2.
  EXPECT_FALSE(Part().load_field({}));
  EXPECT_TRUE(first.owner_values_cleared);
  EXPECT_EQ(second.references, 0);
  EXPECT_TRUE(Part().field_objects().empty());
  EXPECT_NE(Part().field_map(), nullptr);
  EXPECT_EQ(field.maps_made, 2);
}

TEST_F(Has3dTest, CollectedTexturesKeepTheFieldModelsUntilLetGo) {
  std::vector<std::shared_ptr<void>> resources;
  scene_.collect_textures(resources);
  EXPECT_TRUE(resources.empty()) << "no field objects, nothing to keep";

  fake_field_scene_t field;
  // A new object starts with one reference, which belongs to the test until the Release calls at
  // the end.
  tovrane::D3DObject* const rock = new tovrane::D3DObject();
  tovrane::D3DObject* const tree = new tovrane::D3DObject();
  fake_field_object_t first(u"rock"), second(u"tree"), again(u"rock"), bare(u"mist");
  first.model = rock;
  second.model = tree;
  again.model = tree;  // a name already held keeps its first model
  ASSERT_TRUE(Part().load_field([&](auto&, auto&, std::vector<tovrane::core::field_object_t*>& objects) {
    objects = {&first, &second, &again, &bare};
    return true;
  }));
  scene_.collect_textures(resources);
  // The whole table of models goes in as one entry, so a single shared pointer keeps all of them.
  ASSERT_EQ(resources.size(), 1u);
  // The entry is a void pointer, so this cast is right only while collect_textures stores exactly
  // this map type.
  const auto* const map = static_cast<const has_3d_t::implement_t::object_map_t*>(resources.front().get());
  // Four objects give two names: the second "rock" is a repeat, and "mist" has no model.
  EXPECT_EQ(map->size(), 2u);
  EXPECT_EQ(map->at(u"rock").get(), rock);
  // One reference is the test's and one the map's. Had the repeated name replaced its model, rock
  // would be back at 1.
  EXPECT_EQ(rock->reference_count, 2u);
  EXPECT_EQ(tree->reference_count, 2u);
  // Destroys the map, and with it the one reference it held on each model.
  resources.clear();
  EXPECT_EQ(rock->reference_count, 1u);
  EXPECT_EQ(tree->reference_count, 1u);
  Part().load_field({});  // lets the field objects go before they do
  rock->Release();
  tree->Release();
}

TEST(Has3dPassHook, AFirstPartsEndLeavesALaterPartsHook) {
  fake_field_scene_t field;
  // Held by pointer so that it can end before the second part does.
  auto first = std::make_unique<scene_3d_t>();
  scene_3d_t second;
  first->part().load_field({});
  // The later load takes over the global hook. When the first part ends it has to notice that the
  // hook is no longer its own, or the second part would lose its passes.
  second.part().load_field({});
  first.reset();
  EXPECT_NE(field.global_hook, nullptr);
  EXPECT_EQ(field.global_receiver, &second.part());
}

TEST(Has3dPassHook, ThePartWhoseHookIsInstalledRemovesItAtItsEnd) {
  fake_field_scene_t field;
  {
    // The inner scope ends the part while the field is still there to be checked.
    scene_3d_t part;
    part.part().load_field({});
    EXPECT_EQ(field.global_receiver, &part.part());
  }
  EXPECT_EQ(field.global_hook, nullptr);
  EXPECT_EQ(field.global_receiver, nullptr);
}

TEST_F(Has3dTest, TwoLinesOfCameraDataForTheOverlay) {
  ASSERT_NE(Part().text(0), nullptr);
  // rfind with position 0 can match only at the start, so a result of 0 means that the line begins
  // with this word.
  EXPECT_EQ(std::u16string(Part().text(0)).rfind(u"camera", 0), 0u);
  EXPECT_EQ(std::u16string(Part().text(1)).rfind(u"perspective", 0), 0u);
  // A null pointer marks the end of the lines.
  EXPECT_EQ(Part().text(2), nullptr);
}

class Has3dSceneTest : public SceneTest {
 protected:
  // Comes before scene_, so it is destroyed after it and outlives whatever the part does at its
  // end.
  fake_effect_runtime_t effects_;
  scene_3d_t scene_;
};

TEST_F(Has3dSceneTest, UnderTheStorySceneEffectsRunWithAllGroupsButTheTopBit) {
  test_process_t battle("Battle");
  const auto core = tovrane::pre_shared::make<tovrane::core::core_t>(static_cast<has_3d_t*>(&scene_), nullptr);
  // Attaches the part to the core. If the second call attached it again, each advance would update
  // the effects twice and the counts below would be wrong.
  core->refresh_input();
  core->refresh_input();  // attaching again adds nothing
  core->advance(&battle, false, 1.0 / 60);
  ASSERT_EQ(effects_.updates.size(), 1u);
  EXPECT_EQ(effects_.updates[0].mask, -1);
  // Made after the battle and so above it on the stack, which is what changes the mask. 0x7fffffff
  // is -1 with the top bit cleared.
  test_process_t script("Script");
  core->advance(&battle, false, 1.0 / 60);
  ASSERT_EQ(effects_.updates.size(), 2u);
  EXPECT_EQ(effects_.updates[1].mask, 0x7fffffff);
  EXPECT_EQ(effects_.updates[1].join_group_2, 1);
  // The narrower mask and the joined group hold only during the update. Afterwards the shared
  // table has its old values again, so other users of it see no change.
  EXPECT_EQ(tovrane::core::effect_table_state().running_group_mask, -1);
  EXPECT_EQ(tovrane::core::effect_table_state().join_group_2, 0);
}

TEST_F(Has3dSceneTest, AShakeLeavesTheGlobalRandomSequenceAlone) {
  CreateScreen(64, 36);
  // Set directly, so the draw has an amplitude to work with without an advance.
  scene_.part().context().applied.shake = 1.0f;
  const xorshift128_t before = global_xorshift128();
  int layers = 0;
  ASSERT_EQ(Device()->BeginScene(), D3D_OK);
  scene_.draw([] {}, [&layers](has_3d_t::LAYER) { ++layers; });
  Device()->EndScene();
  const xorshift128_t after = global_xorshift128();
  // Compares the whole state of the generator, since even one number drawn from it would change
  // these bytes.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_NE(App().look_at, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(layers, 2);
  // Both callbacks are required: an empty one is called without a test and throws.
  EXPECT_THROW(scene_.draw({}, [](has_3d_t::LAYER) {}), std::bad_function_call);
}

struct pass_case_t {
  std::string name;
  std::int32_t pass;
  // The layers the render nodes are drawn with, next to the layers asked of the effect runtime.
  // Both are in drawing order, and an empty list means that the pass draws nothing.
  std::vector<std::int32_t> layers;
  std::vector<std::int32_t> effect_layers;
};

class FieldPass : public CoreDeviceTest, public ::testing::WithParamInterface<pass_case_t> {};

TEST_P(FieldPass, DrawsItsLayers) {
  CreateScreen(32, 32);
  fake_effect_runtime_t effects;
  scene_3d_t scene;
  const auto node = std::make_shared<layer_node_t>();
  scene.part().render_nodes().add(node);
  // The hook is a static function that gets its part through the last argument. With 1 as the
  // second argument it draws nothing, with 0 it draws the layers of the pass, and it returns true
  // both times.
  EXPECT_TRUE(has_3d_t::implement_t::field_pass_hook(GetParam().pass, 1, &scene.part()));
  EXPECT_TRUE(node->layers.empty());
  EXPECT_TRUE(has_3d_t::implement_t::field_pass_hook(GetParam().pass, 0, &scene.part()));
  EXPECT_EQ(node->layers, GetParam().layers);
  EXPECT_EQ(effects.drawn_layers, GetParam().effect_layers);
}

// The passes without layers are listed too, so that a layer moved to the wrong pass fails there as
// well. Node layers and effect layers are numbered apart: pass 14 draws node layer 3 with effect
// layer 6, and pass 15 draws two node layers and no effects.
INSTANTIATE_TEST_SUITE_P(Passes, FieldPass,
                         ::testing::Values(pass_case_t{"pass 1 the shadow pass", 1, {1}, {0}},
                                           pass_case_t{"pass 2", 2, {}, {}}, pass_case_t{"pass 3", 3, {}, {}},
                                           pass_case_t{"pass 4", 4, {}, {}},
                                           pass_case_t{"pass 5 not the shadow pass", 5, {}, {}},
                                           pass_case_t{"pass 6", 6, {2}, {}}, pass_case_t{"pass 7", 7, {}, {}},
                                           pass_case_t{"pass 8", 8, {}, {}}, pass_case_t{"pass 9", 9, {4}, {2}},
                                           pass_case_t{"pass 10", 10, {}, {}}, pass_case_t{"pass 11", 11, {}, {}},
                                           pass_case_t{"pass 12", 12, {}, {}}, pass_case_t{"pass 13", 13, {5}, {5}},
                                           pass_case_t{"pass 14", 14, {3}, {6}},
                                           pass_case_t{"pass 15", 15, {6, 7}, {}}),
                         test_support::ByName());

}  // namespace
