// Standing pictures on the software device: the stage table, a stand addressed again, the
// same character replaced in place, the occupant of a position replaced, the side files, instant
// changes without the window effects, and `_stand` removing every stand.
#include "script/scene/draw/stands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/image_bytes.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/tween_runner.h"
#include "script/script_test_fixture.h"
#include "script/state/scene_state.h"
#include "support/app_device.h"
#include "support/picture_files.h"

namespace stands_test {

using namespace tovrane::script;

namespace {

using tovrane::D3DApplication;

// Gives each test an empty scene, a 200 x 100 software device and six small stand pictures on
// disk. Tests call `place_stand` directly or go through the script with `Run`, which needs
// `StartEngine` first.
class StandsTest : public script_test::ScriptTest {
 protected:
  // Expected positions are pixels of this view: x 50 and 150 are a quarter and three quarters of
  // 200, and y 45 is 0.45 of 100. Changing the size changes those expectations.
  static constexpr UINT kWidth = 200, kHeight = 100;

  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
    platform::test::ResetDirect3DControls();
    tovrane::ClearImageBytesCache();
    // A made-up non-null handle; the fixture creates no window for it, and TearDown sets it back
    // to null.
    tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    tovrane::ShellGlobals().EnableImageCache = 0;
    // Effects are on by default here; tests of instant changes switch them off in their own body,
    // after this has run.
    tovrane::Settings().AdvEffectEnable = 1;
    // A fatal failure leaves SetUp at once, so the application object below is used only when the
    // device has opened.
    ASSERT_NE(
        test_support::OpenAppDevice({.width = kWidth, .height = kHeight, .depth = D3DFMT_UNKNOWN, .lockable = true}),
        nullptr);
    D3DApplication* const app = tovrane::GetD3DApplication();
    app->Draw2DScale = 1.0;
    app->view_rect = {0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
    // "s_side" and "s_nobody" are left out on purpose: the first has just its two side files, the
    // second has no file at all.
    for (const char* name : {"s_girl1", "s_girl2", "s_girl", "s_boy", "s_sidel", "s_sider"}) WriteStand(name);
  }

  void TearDown() override {
    // The objects go first so that their layers let go of their textures before the texture map is
    // counted below.
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
    tovrane::Settings().AdvEffectEnable = 1;
    // EXPECT rather than ASSERT, so a leaked texture is reported and the device is still
    // destroyed.
    EXPECT_EQ(tovrane::TextureNameMapSize(), 0u) << "a test left a texture referenced";
    D3DApplication::Destroy();
    platform::test::ResetDirect3DControls();
    tovrane::ShellGlobals().MainWindow = nullptr;
    ScriptTest::TearDown();
  }

  // A 4 x 8 picture "bmp/stand/<name>.png".
  void WriteStand(const std::string& name) const {
    test_support::PngLayout layout;
    layout.width = 4;
    layout.height = 8;
    // Colour type 2 is RGB without alpha, three samples a pixel: 4 x 8 x 3 = 96 samples, each 200.
    layout.color_type = 2;
    const std::vector<std::uint16_t> samples(4 * 8 * 3, 200);
    const std::vector<std::uint8_t> png = test_support::MakePng(layout, samples);
    WriteLoose("bmp/stand/" + name + ".png", std::string(png.begin(), png.end()));
  }

  // Null when no entry has the name, and also when the entry has no layer.
  static CLayer* Stand(const std::u16string& name) {
    SceneObject* const entry = find_layer(name);
    return entry ? entry->layer : nullptr;
  }
  // Gives an empty string for a layer without a texture or display name, so a search in it fails
  // the test instead of reading through null.
  static std::u16string TextureName(const CLayer& layer) {
    return layer.texture && layer.texture->display_name ? std::u16string(layer.texture->display_name) : u"";
  }
  static bool HasFade() { return find_layer(u"FADE") != nullptr; }
};

TEST(StagePositionTable, HoldsTheNinePositionsAndZerosElsewhere) {
  EXPECT_FLOAT_EQ(stage_position(2).y, 0.54f);
  EXPECT_FLOAT_EQ(stage_position(2).scale, 1.2f);
  EXPECT_EQ(stage_position(3).priority, 110);
  EXPECT_FLOAT_EQ(stage_position(7).x, 0.2f);
  EXPECT_EQ(stage_position(10).priority, 107);
  // The table covers 2 to 10. These are the neighbours on both sides, a negative index and the
  // largest int.
  for (const int index : {0, 1, 11, -1, 2147483647}) {
    EXPECT_EQ(stage_position(index).priority, 0) << index;
    EXPECT_EQ(stage_position(index).scale, 0.0f) << index;
  }
}

TEST_F(StandsTest, PlacesAtTheTablePositionWithAFadeIn) {
  CLayer* const layer = place_stand(u"s_girl", 4, 0.5, 0, u"s_girl");
  ASSERT_NE(layer, nullptr);
  const SceneObject* const entry = find_layer(u"s_girl");
  EXPECT_EQ(entry->kind, OBJECT_KIND_STAND);
  EXPECT_EQ(entry->priority, 108);
  EXPECT_EQ(layer->stage, 4);
  // 0.25 x 200 = 50 across and 0.45 x 100 = 45 down. The stage scale of 0.8 goes into `scale`,
  // while `base_scale` stays 1.
  EXPECT_FLOAT_EQ(layer->position[0], 50.0f);
  EXPECT_FLOAT_EQ(layer->position[1], 45.0f);
  EXPECT_FLOAT_EQ(layer->scale[0], 0.8f);
  EXPECT_FLOAT_EQ(layer->base_scale, 1.0f);
  // The fade-in is two alpha items in order: one to 0, then one to 255 over the 0.5 seconds given.
  ASSERT_EQ(layer->tweens.size(), 2u);
  EXPECT_EQ(layer->tweens[0].type, TWEEN_ALPHA);
  EXPECT_EQ(layer->tweens[0].a.as_int(), 0);
  EXPECT_EQ(layer->tweens[1].a.as_int(), 255);
  EXPECT_DOUBLE_EQ(layer->tweens[1].duration, 0.5);
  EXPECT_FALSE(HasFade()) << "a new stand fades in by itself";
}

TEST_F(StandsTest, PlacingAgainAtItsOwnIndexOrAutomaticallyKeepsItsItems) {
  CLayer* const layer = place_stand(u"s_girl", 3, 0.5, 0, u"s_girl");
  ASSERT_NE(layer, nullptr);
  // Counted before the repeated calls, because they return this same layer and a restarted fade
  // would show only as extra items.
  const std::size_t items = layer->tweens.size();
  EXPECT_EQ(place_stand(u"s_girl", 3, 0.5, 0, u"s_girl"), layer);
  // Index 1 asks for automatic placement; a stand already in the scene stays at its index, here 3.
  EXPECT_EQ(place_stand(u"s_girl", 1, 0.5, 0, u"s_girl"), layer);
  EXPECT_EQ(layer->tweens.size(), items);
  EXPECT_EQ(layer->stage, 3);
  EXPECT_EQ(scene_object_list().size(), 1u);
}

TEST_F(StandsTest, AnotherIndexMovesTheStandAndRepeatsItsLastFade) {
  CLayer* const layer = place_stand(u"s_girl", 3, 0.5, 0, u"s_girl");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(place_stand(u"s_girl", 5, 2.0, 1, u"s_girl"), layer);
  // Three items, not five: the two of the first fade-in are gone, and move, scale and alpha take
  // their place.
  ASSERT_EQ(layer->tweens.size(), 3u);
  EXPECT_EQ(layer->tweens[0].type, TWEEN_MOVE);
  EXPECT_FLOAT_EQ(layer->tweens[0].a.as_float(), 150.0f);
  EXPECT_FLOAT_EQ(layer->tweens[0].b, 45.0f);
  EXPECT_EQ(layer->tweens[0].flags & kTweenBlocking, 0) << "the move does not block";
  EXPECT_EQ(layer->tweens[1].type, TWEEN_SCALE);
  EXPECT_EQ(layer->tweens[1].easing, 1);
  EXPECT_EQ(layer->tweens[2].type, TWEEN_ALPHA);
  EXPECT_EQ(layer->tweens[2].a.as_int(), 255);
  // The repeated fade lasts 0.3 seconds, neither the 0.5 of the first call nor the 2.0 given for
  // the move.
  EXPECT_DOUBLE_EQ(layer->tweens[2].duration, 0.3);
  EXPECT_EQ(layer->stage, 5);
  EXPECT_EQ(find_layer(u"s_girl")->priority, 109);
}

TEST_F(StandsTest, SameCharacterIsReplacedInPlaceAndAnotherTakesIndexThree) {
  ASSERT_NE(place_stand(u"s_girl1", 4, 0.0, 0, u"s_girl1"), nullptr);
  // Placed automatically, the new picture takes over index 4 from "s_girl1", with that index's
  // position and priority 108.
  CLayer* const second = place_stand(u"s_girl2", 1, 0.0, 0, u"s_girl2");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Stand(u"s_girl1"), nullptr) << "the digit marks the same character";
  EXPECT_EQ(second->stage, 4);
  EXPECT_FLOAT_EQ(second->position[0], 50.0f);
  EXPECT_EQ(find_layer(u"s_girl2")->priority, 108);
  EXPECT_TRUE(HasFade()) << "the old picture cross-fades into the new one";

  // Starts the second half with an empty scene, so that no stand of the same character is left to
  // be replaced.
  tovrane::script::test::ResetSceneObjects();
  ASSERT_NE(place_stand(u"s_girl", 3, 0.0, 0, u"s_girl"), nullptr);
  ASSERT_NE(place_stand(u"s_boy", 1, 0.0, 0, u"s_boy"), nullptr);
  EXPECT_EQ(Stand(u"s_girl"), nullptr) << "the boy replaces the occupant of index 3";
  ASSERT_NE(Stand(u"s_boy"), nullptr);
  EXPECT_EQ(Stand(u"s_boy")->stage, 3);
}

TEST_F(StandsTest, AStandWithoutASideNeutralFileUsesTheFileOfItsSide) {
  CLayer* const left = place_stand(u"s_side", 7, 0.0, 0, u"s_side");
  ASSERT_NE(left, nullptr);
  EXPECT_NE(TextureName(*left).find(u"s_sidel"), std::u16string::npos);
  // Without this the second call would address the "s_side" already standing at 7 instead of
  // loading a picture for 8.
  tovrane::script::test::ResetSceneObjects();
  CLayer* const right = place_stand(u"s_side", 8, 0.0, 0, u"s_side");
  ASSERT_NE(right, nullptr);
  EXPECT_NE(TextureName(*right).find(u"s_sider"), std::u16string::npos);
  // With no file to load, the call returns null and leaves no entry behind in the object list.
  EXPECT_EQ(place_stand(u"s_nobody", 3, 0.0, 0, u"s_nobody"), nullptr);
  EXPECT_EQ(find_layer(u"s_nobody"), nullptr);
}

TEST_F(StandsTest, WithoutWindowEffectsEveryChangeIsInstant) {
  tovrane::Settings().AdvEffectEnable = 0;
  StartEngine();
  ASSERT_TRUE(Run("_stand('s_girl', 3, 1.0, 0)"));
  CLayer* const layer = Stand(u"s_girl");
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->tweens.empty()) << "no fade-in";
  // The move keeps the same layer, so `layer` is still valid below. Its items exist but last 0
  // seconds.
  ASSERT_TRUE(Run("_stand('s_girl', 5, 1.0, 0)"));
  ASSERT_FALSE(layer->tweens.empty());
  for (const TweenItem& item : layer->tweens) EXPECT_EQ(item.duration, 0.0);
  EXPECT_EQ(current_object_name(), u"s_girl");
}

TEST_F(StandsTest, FadeSecondsFollowTheEffectsReplayAndSkip) {
  EXPECT_DOUBLE_EQ(stand_fade_seconds(0.7), 0.7);
  // A negative time stands for the default of 0.3 seconds.
  EXPECT_DOUBLE_EQ(stand_fade_seconds(-1.0), 0.3);
  scene_state().flags.MsgSkipFlag = 1;
  EXPECT_DOUBLE_EQ(stand_fade_seconds(0.7), 0.0);
  // Cleared again so that the last check depends on `fast_forward` alone.
  scene_state().flags.MsgSkipFlag = 0;
  scene_state().fast_forward = true;
  EXPECT_DOUBLE_EQ(stand_fade_seconds(0.7), 0.0);
}

TEST_F(StandsTest, EmptyNameAtIndexOneCrossFadesEveryStandAway) {
  StartEngine();
  // Makes the layer found below as "BG", which is not a stand and has to survive the removal.
  ASSERT_TRUE(Run("_layer('', '', 255, 0, 0, 0, -1, -1, -1)"));
  ASSERT_TRUE(Run("_stand('s_girl', 4, 0.2, 0)"));
  ASSERT_TRUE(Run("_stand('s_boy', 5, 0.2, 0)"));
  ASSERT_TRUE(Run("_stand('', 1, 0.2, 0)"));
  EXPECT_EQ(Stand(u"s_girl"), nullptr);
  EXPECT_EQ(Stand(u"s_boy"), nullptr);
  EXPECT_NE(find_layer(u"BG"), nullptr) << "other layers stay";
  EXPECT_TRUE(HasFade());
}

// One row of the table below: the script call, whether effects are on, and the fade length
// expected from them.
struct AppearanceFadeCase {
  const char* name;
  const char* call;
  bool effects;
  double seconds;  // of the cross-fade's alpha item
};

class AppearanceFadeTest : public StandsTest, public ::testing::WithParamInterface<AppearanceFadeCase> {};

TEST_P(AppearanceFadeTest, TheCrossFadeTakesTheAppearanceFade) {
  // Set before the script runs, since the fade length depends on it at the time of the call.
  tovrane::Settings().AdvEffectEnable = GetParam().effects ? 1 : 0;
  StartEngine();
  ASSERT_TRUE(Run(GetParam().call));
  const SceneObject* const fade = find_layer(u"FADE");
  ASSERT_NE(fade, nullptr);
  // Higher than the stands' own priorities, such as 108 to 110 in the tests above.
  EXPECT_EQ(fade->priority, 199);
  ASSERT_FALSE(fade->layer->tweens.empty());
  // Both sides are narrowed to float, because 0.3 stored as a float and widened again differs
  // slightly from the double 0.3.
  EXPECT_FLOAT_EQ(static_cast<float>(fade->layer->tweens.front().duration), static_cast<float>(GetParam().seconds));
}

// The last two rows share one call with -1: effects switched off win over the 0.3 default and give
// 0. The lambda turns each row's name into the test's name, so names must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Fades, AppearanceFadeTest,
    ::testing::Values(AppearanceFadeCase{"GivenSeconds", "_stand('', 1, 0.5, 0)", true, 0.5},
                      AppearanceFadeCase{"NegativeIsAThirdOfASecond", "_stand('', 1, -1, 0)", true, 0.3},
                      AppearanceFadeCase{"NoneWithoutEffects", "_stand('', 1, 0.5, 0)", false, 0.0},
                      AppearanceFadeCase{"ModelsNegativeIsAThirdOfASecond", "_l2d_stand('', 1, -1, 0)", true, 0.3},
                      AppearanceFadeCase{"ModelsNoneWithoutEffects", "_l2d_stand('', 1, -1, 0)", false, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandsTest, HostileNumbersPlaceNothingStrange) {
  StartEngine();
  // An index and an easing far outside the int range, and 0/0, which is NaN, as the fade time. The
  // stand must still be created.
  ASSERT_TRUE(Run("_stand('s_girl', 1e300, 0/0, -1e300)"));
  CLayer* const layer = Stand(u"s_girl");
  ASSERT_NE(layer, nullptr);
  // These two calls only have to finish without a script error; what they place is not checked.
  EXPECT_TRUE(Run("_stand('s_boy', -5, 1e300, 3)"));
  EXPECT_TRUE(Run("_stand(nil, 1, -1, 0)"));
}

}  // namespace

}  // namespace stands_test
