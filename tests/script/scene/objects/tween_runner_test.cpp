// The tween runners on fixture objects: attaching lists, blocking items and left-over time,
// items side by side, the end item, rewinds with and without a label, the shake's draws, the
// filter choice, saturated operands and the model column on a test double.
#include "script/scene/objects/tween_runner.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "data/random/xorshift128_draws.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/scene_hooks.h"
#include "script/state/scene_state.h"
#include "script/script_test_fixture.h"
#include "tlib/sys/log.h"

namespace tween_runner_test {

using namespace tovrane::script;

namespace {

// Stores the first operand as a float. Types that read an integer, such as alpha, need IntItem
// instead.
TweenItem Item(const std::int32_t type, const float a, const float b, const double duration,
               std::u16string text = u"") {
  return TweenItem(type, TweenOperand::of_float(a), b, duration, std::move(text));
}
TweenItem IntItem(const std::int32_t type, const std::int32_t a, const double duration) {
  return tween_make_int(type, a, duration);
}

class TweenRunnerTest : public script_test::ScriptTest {
 protected:
  // The scene objects and the scene state are global, so both are cleared before and after each
  // test. TearDown also empties the hooks.
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
  }
  void TearDown() override {
    scene_hooks() = {};
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
    ScriptTest::TearDown();
  }
  // A listed layer holding `items`.
  static CLayer* Layer(const std::u16string& name, std::vector<TweenItem> items) {
    // The list takes the layer over once it is pushed, and the returned pointer is only borrowed:
    // it is no longer valid after an update that removes the object.
    auto* layer = new CLayer();
    layer->color = 0xFF102030u;
    attach_tween_items(*layer, items, 0);
    scene_object_list().push_back(scene_object_entry_make(OBJECT_KIND_LAYER, name, layer, 0));
    return layer;
  }
};

struct AttachCase {
  const char* label;
  int mode;
  std::int32_t pending_type;
  std::vector<std::int32_t> types;  // the list afterwards (the object held one type-4 item)
  std::int32_t moves;
};

class AttachTest : public TweenRunnerTest, public ::testing::WithParamInterface<AttachCase> {};

// The object starts with one alpha item and receives two more. Mode 0 replaces the list, 1 puts
// the new items in front in their own order, 2 adds them behind, and another mode drops them. The
// pending list ends up empty in each case, so a caller cannot attach the same items twice.
TEST_P(AttachTest, ModesLeaveThePendingListEmpty) {
  const AttachCase& c = GetParam();
  CLayer layer;
  layer.tweens.push_back(Item(TWEEN_ALPHA, 0, 0, 1.0));
  std::vector<TweenItem> pending{Item(c.pending_type, 1, 1, 1.0), Item(TWEEN_LABEL, 0, 0, 0.0)};
  attach_tween_items(layer, pending, c.mode);
  EXPECT_TRUE(pending.empty());
  std::vector<std::int32_t> types;
  for (const TweenItem& item : layer.tweens) types.push_back(item.type);
  EXPECT_EQ(types, c.types);
  // Attaching a move or a relative move marks the object as placed by its tweens. A scale does
  // not, and neither does a move that was dropped.
  EXPECT_EQ(layer.placement, c.moves);
  CL2DModel model;
  std::vector<TweenItem> again{Item(c.pending_type, 1, 1, 1.0)};
  attach_tween_items(model, again, c.mode);
  // The model keeps the same mark in a field of its own, and it follows the same modes.
  EXPECT_EQ(model.has_moves, c.mode >= 0 && c.mode <= 2 ? c.moves : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AttachTest,
    ::testing::Values(AttachCase{"ReplaceWithMove", 0, TWEEN_MOVE, {TWEEN_MOVE, TWEEN_LABEL}, 1},
                      AttachCase{"InsertRelativeMove", 1, TWEEN_MOVE_BY, {TWEEN_MOVE_BY, TWEEN_LABEL, TWEEN_ALPHA}, 1},
                      AttachCase{"AppendScale", 2, TWEEN_SCALE, {TWEEN_ALPHA, TWEEN_SCALE, TWEEN_LABEL}, 0},
                      AttachCase{"OtherModeDrops", 7, TWEEN_MOVE, {TWEEN_ALPHA}, 0}),
    [](const ::testing::TestParamInfo<AttachCase>& info) { return std::string(info.param.label); });

// The fade blocks, so the move has to wait. 0.5 + 0.75 s on a 1 s fade leaves 0.25 s, which the
// move receives as its first step: it is counted in elapsed, but the position stays 0. Another
// 0.25 s makes half the move, x = 50, and the last 0.5 s brings it to 100.
TEST_F(TweenRunnerTest, MoveAfterBlockingFadeGetsOnlyTheLeftOverTime) {
  CLayer* const layer = Layer(u"a", {IntItem(TWEEN_ALPHA, 0, 1.0), Item(TWEEN_MOVE, 100, 0, -1.0)});
  EXPECT_EQ(run_layer_items(*layer, 0.5), 1);  // the fade's first update only starts its clock
  // Shows that a blocking item keeps the items behind it from starting their clocks.
  EXPECT_EQ(layer->tweens[1].started, 0);
  EXPECT_EQ(run_layer_items(*layer, 0.75), 1);  // the fade ends; 0.25 s is left over
  EXPECT_EQ(layer->color >> 24, 0u);
  EXPECT_EQ(layer->tweens[1].started, 1);
  EXPECT_DOUBLE_EQ(layer->tweens[1].elapsed, 0.25);
  EXPECT_FLOAT_EQ(layer->position[0], 0.0f);
  run_layer_items(*layer, 0.25);
  EXPECT_FLOAT_EQ(layer->position[0], 50.0f);
  // The resting position moves along with the shown one, because a shake takes it as its centre.
  EXPECT_FLOAT_EQ(layer->rest_x, 50.0f);
  run_layer_items(*layer, 0.5);
  EXPECT_FLOAT_EQ(layer->position[0], 100.0f);
  EXPECT_TRUE(layer->tweens.empty());  // nothing active any more
}

// Negative durations do not block, so both items advance in the same update. After 0.5 s the fade
// is half done, 255 - 85 = 170, and the 2 s move a quarter done, 200 x 0.25 = 50. The fade changes
// only the top byte and leaves the colour below it as it was.
TEST_F(TweenRunnerTest, NonBlockingItemsRunTogether) {
  CLayer* const layer = Layer(u"a", {IntItem(TWEEN_ALPHA, 0x55, -1.0), Item(TWEEN_MOVE, 0, 200, -2.0)});
  run_layer_items(*layer, 0.0);
  run_layer_items(*layer, 0.5);
  EXPECT_EQ(layer->color >> 24, 0xFFu - 85u);  // 255 + int((0x55 - 255) x 0.5)
  EXPECT_FLOAT_EQ(layer->position[1], 50.0f);
  EXPECT_EQ(layer->color & 0x00FFFFFFu, 0x102030u);
}

// The time adds up to 0.5, 0.9 and then 1.1 s against a 1 s fade, so the end item is first reached
// in the third update and acts within it. The layer is looked up by name each time because a kept
// pointer would be invalid after the removal.
TEST_F(TweenRunnerTest, EndItemAfterFadeRemovesTheObjectInThatUpdate) {
  Layer(u"fading", {IntItem(TWEEN_ALPHA, 0, 1.0), IntItem(TWEEN_END, 0, 0.0)});
  update_scene_objects(0.5);
  ASSERT_NE(find_layer(u"fading"), nullptr);
  update_scene_objects(0.4);
  ASSERT_NE(find_layer(u"fading"), nullptr);
  update_scene_objects(0.2);
  EXPECT_EQ(find_layer(u"fading"), nullptr);
}

TEST_F(TweenRunnerTest, LabelMoveRewindLoopsForever) {
  CLayer* const layer = Layer(u"a", {Item(TWEEN_LABEL, 0, 0, 0.0), Item(TWEEN_MOVE_BY, 10, 0, 1.0),
                                     Item(TWEEN_REWIND, 0, 0, 0.0, u"again")});
  // Below the first start value, so the strict comparison also holds for the first cycle, which
  // starts at 0.
  float last_start = -1.0f;
  for (int cycle = 0; cycle < 5; ++cycle) {
    run_layer_items(*layer, 0.0);  // starts the move's clock
    // Each cycle has to take its start from where the last one ended, 0, 10, 20 and so on. Reusing
    // the old start would move the layer to 10 again and again.
    EXPECT_GT(layer->tweens[1].start_a.as_float(), last_start);
    last_start = layer->tweens[1].start_a.as_float();
    // The rewind keeps the list in use: the move is finished, yet the update still reports 1 and
    // all three items stay.
    EXPECT_EQ(run_layer_items(*layer, 1.0), 1);  // the move ends, the rewind re-arms it
    EXPECT_FLOAT_EQ(layer->position[0], 10.0f * static_cast<float>(cycle + 1));
    ASSERT_EQ(layer->tweens.size(), 3u);
    EXPECT_FALSE(layer->tweens[0].flags & kTweenActive);  // before the label: once
    EXPECT_TRUE(layer->tweens[1].flags & kTweenActive);
  }
}

// A rewind whose label does not exist is logged and then goes back to the first item, so the whole
// list repeats.
TEST_F(TweenRunnerTest, RewindWithoutLabelLogsAndRepeatsEverything) {
  // The test counts lines in the log, so logging is turned on first.
  SetLogSwitch(1);
  CLayer* const layer = Layer(u"a", {IntItem(TWEEN_PRIORITY, 5, 0.0), Item(TWEEN_REWIND, 0, 0, 0.0, u"loop")});
  EXPECT_EQ(run_layer_items(*layer, 0.1), 1);
  EXPECT_EQ(find_layer(u"a")->priority, 5);
  EXPECT_EQ(LogCount("rewind error. is not found label [loop]"), 1u) << LogText();
  EXPECT_TRUE(layer->tweens[0].flags & kTweenActive);
  // The priority lives on the list entry and not on the layer. Setting it back to 0 makes the
  // second run visible, since otherwise 5 would simply remain.
  find_layer(u"a")->priority = 0;
  run_layer_items(*layer, 0.1);
  EXPECT_EQ(find_layer(u"a")->priority, 5);  // the first item ran again
}

TEST_F(TweenRunnerTest, ShakeDrawsMagnitudesThenSignsFromTheGlobalGenerator) {
  CLayer* const layer = Layer(u"a", {Item(TWEEN_SHAKE, 3.0f, 0.004f, 0.0)});
  layer->rest_x = 100.0f;
  layer->rest_y = 50.0f;
  layer->position[2] = 0.5f;
  xorshift128_t& global = global_xorshift128();
  global = {123456789u, 362436069u, 521288629u, 88675123u};
  // The copy replays the same draws without touching the global generator. Equal states afterwards
  // prove that the runner drew exactly as many numbers.
  xorshift128_t copy = global;
  const std::int32_t x_draw = tovrane::random_range_on(0, INT32_MAX, copy);
  tovrane::random_range_on(0, INT32_MAX, copy);  // y: n = 0, drawn all the same
  // An even number gives minus and an odd one plus. The y sign cannot show because the y offset is
  // 0, but it has to be drawn before the x sign.
  const float sign_y = tovrane::random_range_on(0, INT32_MAX, copy) % 2 == 0 ? -1.0f : 1.0f;
  const float sign_x = tovrane::random_range_on(0, INT32_MAX, copy) % 2 == 0 ? -1.0f : 1.0f;
  (void)sign_y;
  // 0.02 s is more than one step of 1/60 s, about 0.0167, so this update makes one set of draws.
  EXPECT_EQ(run_layer_items(*layer, 0.02), 1);
  EXPECT_FLOAT_EQ(layer->position[0], 100.0f + sign_x * static_cast<float>(x_draw % 300) / 100.0f);
  EXPECT_FLOAT_EQ(layer->position[1], 50.0f);
  EXPECT_EQ(layer->position[2], 0.0f);
  EXPECT_EQ(global.x, copy.x);
  EXPECT_EQ(global.w, copy.w);
  EXPECT_LE(layer->shake_timer, 0.01666666753590107);
  const xorshift128_t before = global;
  run_layer_items(*layer, 0.001);  // not yet 1/60 s gathered: nothing drawn
  EXPECT_EQ(global.w, before.w);
}

// An amplitude of 1e30 does not fit an integer and NaN has no integer value, so both must be
// brought into range before the draw. The position then stays finite.
TEST_F(TweenRunnerTest, ShakeOfHugeAmplitudeSaturatesAndReturnsToRest) {
  CLayer* const layer = Layer(u"a", {Item(TWEEN_SHAKE, 1e30f, NAN, 0.0)});
  layer->rest_x = 7.0f;
  // Taking 1/60 off repeatedly would never end here, because near 1e300 a double does not change
  // when so little is subtracted.
  run_layer_items(*layer, 1e300);  // a huge frame time folds the clock at once
  EXPECT_TRUE(std::isfinite(layer->position[0]));
  EXPECT_LE(layer->shake_timer, 0.01666666753590107);
  // A shake with zero amplitude is how a running shake is stopped: it puts the layer back on its
  // resting x of 7.
  std::vector<TweenItem> stop{Item(TWEEN_SHAKE, 0, 0, 0.0)};
  attach_tween_items(*layer, stop, 0);
  run_layer_items(*layer, 0.0);
  EXPECT_FLOAT_EQ(layer->position[0], 7.0f);
}

// The float operand 1e20 is far beyond the integer range and ends at INT_MAX instead of an
// undefined conversion. In the second list, the integer operand 2 selects a blend pair that adds
// the source, weighted by its alpha, to what is already drawn.
TEST_F(TweenRunnerTest, DrawModeOperandSaturates) {
  CLayer* const layer = Layer(u"a", {TweenItem(TWEEN_DRAW_MODE, TweenOperand::of_int(-1), 1e20f, 0.0, u"")});
  run_layer_items(*layer, 0.0);
  EXPECT_EQ(layer->draw_mode, INT_MAX);
  std::vector<TweenItem> blend{IntItem(TWEEN_DRAW_MODE, 2, 0.0)};
  attach_tween_items(*layer, blend, 0);
  run_layer_items(*layer, 0.0);
  EXPECT_EQ(layer->source_blend, D3DBLEND_SRCALPHA);
  EXPECT_EQ(layer->destination_blend, D3DBLEND_ONE);
}

// Point sampling keeps a resting picture sharp, and linear smooths positions between pixels during
// a move. The extra update after the move ended is made with no items left, and it must still
// choose the filter. A pivot of 0.5 then brings linear back without any tween.
TEST_F(TweenRunnerTest, FilterIsPointAtRestAndLinearWhileMoving) {
  CLayer* const layer = Layer(u"a", {Item(TWEEN_MOVE, 40, 0, 1.0)});
  run_layer_items(*layer, 0.0);
  EXPECT_EQ(layer->texture_filter, D3DTEXF_LINEAR);
  run_layer_items(*layer, 1.0);
  run_layer_items(*layer, 0.1);
  EXPECT_TRUE(layer->tweens.empty());
  EXPECT_EQ(layer->texture_filter, D3DTEXF_POINT);
  layer->pivot[0] = 0.5f;
  run_layer_items(*layer, 0.1);
  EXPECT_EQ(layer->texture_filter, D3DTEXF_LINEAR);
}

// The frames end at 0.5, 0.75 and 1.25 s. At 0.6 s the clock is inside the wait and page 0 stays.
// At 0.8 s page 1 is shown, and timeline_frame holds that page number and not the frame's index in
// the list, which is 2.
TEST_F(TweenRunnerTest, PageAnimationShowsPagesThenStartsAnotherAtRandom) {
  CLayer* const layer = Layer(u"a", {});
  PageFrame show0, wait, show1, start;
  show0.duration = 0.5;
  wait.kind = 1;
  wait.duration = 0.25;
  show1.page = 1;
  show1.duration = 0.5;
  start.kind = kPageFrameStart;
  start.names = {"x", "y", "z"};
  layer->timelines["blink"] = {show0, wait, show1, start};
  layer->timeline_name = "blink";
  run_layer_items(*layer, 0.1);
  EXPECT_EQ(layer->timeline_frame, 0);
  run_layer_items(*layer, 0.1);
  run_layer_items(*layer, 0.4);  // the wait only takes time
  EXPECT_EQ(layer->timeline_frame, 0);
  run_layer_items(*layer, 0.2);
  EXPECT_EQ(layer->timeline_frame, 1);
  // Copied just before the update that draws, so the choice can be worked out in advance: the draw
  // modulo 3 picks one of the three names.
  xorshift128_t copy = global_xorshift128();
  const std::int32_t draw = tovrane::random_range_on(0, INT32_MAX, copy);
  run_layer_items(*layer, 5.0);  // the clock stops at the end, in the last frame, which starts another
  EXPECT_EQ(layer->timeline_name, start.names[static_cast<std::size_t>(draw % 3)]);
  EXPECT_EQ(layer->timeline_frame, -1);
  EXPECT_DOUBLE_EQ(layer->timeline_time, 0.0);
  // None of the three names was defined, so starting one adds an empty timeline under that name.
  EXPECT_EQ(layer->timelines.count(layer->timeline_name), 1u);
}

// The model runs the same item types as a layer, but fades through its pose's opacity, a fraction
// of 255. Half of the fade gives 255 - 127 = 128, because the half is cut off towards zero. The
// relative move of 10 and 20 is at 5 and 10 by then.
TEST_F(TweenRunnerTest, ModelColumnChangesOpacityAndStartsMotions) {
  CL2DModel model;  // no files: a motion start only chooses the base group
  model.drawn = 1;
  std::vector<TweenItem> items{IntItem(TWEEN_ALPHA, 0, -1.0), TweenItem(TWEEN_MOTION, TweenOperand::of_int(3), 0.0f,
                                                                        0.0, u"idle"),
                               Item(TWEEN_MOVE_BY, 10, 20, -1.0)};
  attach_tween_items(model, items, 0);
  EXPECT_EQ(model.has_moves, 1);
  // A step of zero length starts the clocks, and the motion item, having no duration, already acts
  // in it. Clearing drawn shows that the update marks the model.
  run_model_items(model, 0.0);
  EXPECT_EQ(model.base_group(), "idle");
  EXPECT_EQ(model.chain_mode(), 3);
  EXPECT_EQ(model.drawn, 0);
  run_model_items(model, 0.5);
  EXPECT_FLOAT_EQ(model.pose().opacity, 128.0f / 255.0f);  // 255 + int(-127.5)
  EXPECT_FLOAT_EQ(model.pose().x, 5.0f);
  EXPECT_FLOAT_EQ(model.rest_y, 10.0f);
  // While skipping, progress is 1 at once, so even a step of 0 s finishes the fade and the move,
  // and the list is emptied.
  scene_state().flags.MsgSkipFlag = 1;
  run_model_items(model, 0.0);
  EXPECT_FLOAT_EQ(model.pose().opacity, 0.0f);
  EXPECT_TRUE(model.tweens.empty());
}

// All durations are 0, so the move, the scale and the colour each finish within the one update.
// The colour item writes the whole value, alpha included, where a fade would touch only the top
// byte.
TEST_F(TweenRunnerTest, SpriteItemsMoveScaleAndChooseTheFilter) {
  CSprite sprite;
  sprite.name = u"spr";
  std::vector<TweenItem> items{Item(TWEEN_MOVE, 30, 40, 0.0), Item(TWEEN_SCALE, 2, 2, 0.0),
                               IntItem(TWEEN_COLOR, static_cast<std::int32_t>(0x80FF0000u), 0.0)};
  attach_tween_items(sprite, items, 0);
  EXPECT_EQ(run_sprite_items(sprite, 0.0), 1);
  EXPECT_FLOAT_EQ(sprite.position.x, 30.0f);
  EXPECT_FLOAT_EQ(sprite.rest_y, 40.0f);
  EXPECT_FLOAT_EQ(sprite.scale.x, 2.0f);  // display scale 1 without a device
  EXPECT_EQ(sprite.colour, 0x80FF0000u);
  // The expected filter is taken from the sprite's own is_transformed, so the test ties the two
  // together without fixing which scales count as transformed.
  EXPECT_EQ(sprite.filter, sprite.is_transformed() ? 2 : 1);
}

}  // namespace

}  // namespace tween_runner_test
