/*
 * Tests how a puppet combines requests from many callers into the opacity, colour, inversion and
 * camera pull it is placed with, and how it divides time for its holder. Callers own their
 * requests through shared handles, and the puppet refers to them weakly, so letting go of a handle
 * withdraws the request. Opacity and colour are worked out again on a step, which is why the tests
 * call step_now before reading them. A recording holder shows what reached placement and update.
 * Further tests cover the model draw hook, the pull arithmetic by itself and handles with no
 * puppet behind them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/graphic/camera_pull.h"
#include "core/scene3d/render_state.h"
#include "puppet/locaters/locater.h"
#include "puppet_fixture.h"

namespace implement_test {

using namespace tovrane;
using namespace tovrane::puppet;
using namespace tovrane::puppet::test;

namespace {

// Members are initialised in the order they are declared: the log must precede the puppet made
// with it, and the puppet must precede the two references taken from it.
struct PuppetImplement : ::testing::Test {
  Definitions definitions;
  std::shared_ptr<RecordingHolder::log_t> log = std::make_shared<RecordingHolder::log_t>();
  std::shared_ptr<puppet_t> puppet = MakePuppet(log, {{"STAND", 1.0}});
  implement_t& implement = *puppet->get();
  RecordingHolder& holder = static_cast<RecordingHolder&>(*implement.holder());

  void Advance(double delta, bool running = true) {
    advancer::state_t state;
    state.delta = delta;
    state.running = running;
    implement.advance(state);
  }
};

// Two live factors give 0.5 * 0.5 = 0.25. Releasing one handle takes its factor out at the next
// step, and the step that finds none left also discards the list, so a null list means full
// opacity.
TEST_F(PuppetImplement, OpacityHandlesMultiplyAndTheListGoesWithTheLastOne) {
  auto first = puppet->push_factor(0.5);
  auto second = puppet->push_factor(0.5);
  puppet->step_now(0.0);
  EXPECT_FLOAT_EQ(implement.opacity(), 0.25f);
  second.reset();
  puppet->step_now(0.0);
  EXPECT_FLOAT_EQ(implement.opacity(), 0.5f);
  // 0.5 * 255 is 127.5, which rounds up to 128.
  EXPECT_EQ(implement.draw_alpha(), 128) << "opacity 0.5 of alpha 255";
  first.reset();
  puppet->step_now(0.0);
  EXPECT_FLOAT_EQ(implement.opacity(), 1.0f);
  EXPECT_EQ(implement.opacity_list(), nullptr);
}

TEST_F(PuppetImplement, ALiveZeroOpacityDrawsNothingUntilItRises) {
  puppet->step_now(0.0);
  EXPECT_EQ(implement.draw_alpha(), 255);
  // A factor of 0 is not the same as a released one: it stays in the product and holds the puppet
  // invisible until its owner writes another value through the handle.
  auto factor = puppet->push_factor(0.0);
  puppet->step_now(0.0);
  EXPECT_EQ(implement.draw_alpha(), 0);
  EXPECT_FALSE(implement.visible());
  // A marker the holder would overwrite if it were placed, so finding it intact shows that
  // placement was skipped.
  holder.placed_colour = 0x12345678u;
  puppet->step_now(0.0);
  EXPECT_EQ(implement.draw_alpha(), 0);
  EXPECT_EQ(holder.placed_colour, 0x12345678u) << "not placed while invisible";
  *factor = 0.5;
  puppet->step_now(0.0);
  EXPECT_EQ(implement.draw_alpha(), 128);
  EXPECT_TRUE(implement.visible());
}

// The product is 0.5 * -0.5 = -0.25, which would give an alpha of about -64. It has to stop at 0,
// since a negative value forced into a colour byte would wrap to something visible.
TEST_F(PuppetImplement, ANegativeOpacityProductDrawsNothing) {
  puppet->step_now(0.0);
  auto below = puppet->push_factor(0.5);
  auto negative = puppet->push_factor(-0.5);
  puppet->step_now(0.0);
  EXPECT_EQ(implement.draw_alpha(), 0);
}

TEST_F(PuppetImplement, LockedFactorsAreTheLiveOnesInOrderAndCarryOverToAnotherPuppet) {
  EXPECT_TRUE(lock_factors(implement.opacity_factors()).empty());  // no list yet
  auto released = puppet->push_factor(0.5);
  released.reset();
  // The entry is already dead, yet locking only reads: it returns nothing for the entry and does
  // not remove it. Pushing factors, by contrast, must change the version.
  const std::uint32_t version = implement.opacity_factors()->version;
  EXPECT_TRUE(lock_factors(implement.opacity_factors()).empty());
  EXPECT_EQ(implement.opacity_factors()->entries.size(), 1u) << "the list is left as it was";
  auto first = puppet->push_factor(0.5);
  auto second = puppet->push_factor(0.25);
  EXPECT_EQ(lock_factors(implement.opacity_factors()), (std::vector<std::shared_ptr<double>>{first, second}));
  EXPECT_NE(implement.opacity_factors()->version, version);

  const auto other = MakePuppet(log, {{"STAND", 1.0}});
  // Both puppets now follow the same factors, 0.5 * 0.25 = 0.125. The locked vector is a
  // temporary, so the second puppet is left with weak references and loses the 0.25 as soon as its
  // owner releases it.
  other->add_opacity_factors(lock_factors(implement.opacity_factors()));
  other->step_now(0.0);
  EXPECT_FLOAT_EQ(other->get()->opacity(), 0.125f);
  second.reset();
  other->step_now(0.0);
  EXPECT_FLOAT_EQ(other->get()->opacity(), 0.5f);
}

// Factors run red, green, blue, alpha, while the packed colour is alpha, red, green, blue. Colour
// channels take the smallest factor, capped at 1, and alpha takes the product. Null entries are
// passed over.
TEST_F(PuppetImplement, ColourTakesTheChannelMinimumAndAlphaProduct) {
  auto half_red = std::make_shared<colour_factors_t>(colour_factors_t{0.5f, 1.0f, 1.0f, 1.0f});
  puppet->add_colour_factors({half_red, nullptr});
  puppet->step_now(0.0);
  EXPECT_EQ(implement.colour(), 0xFF80FFFFu);
  auto green = std::make_shared<colour_factors_t>(colour_factors_t{1.0f, 0.0f, 2.0f, 0.5f});
  puppet->add_colour_factors({green});
  puppet->step_now(0.0);
  // Red is min(0.5, 1) = 0x80, green is min(1, 0) = 0, blue is min(1, 2) = 1 = 0xFF, and alpha is
  // 1 * 0.5 = 0x80.
  EXPECT_EQ(implement.colour(), 0x808000FFu);
  EXPECT_EQ(implement.draw_alpha(), 128);
  auto dim = std::make_shared<float>(0.5f);
  puppet->add_brightness_factors({dim});
  puppet->step_now(0.0);
  // Brightness 0.5 turns red 0x80 into 0x40 and blue 0xFF into 0x80, while alpha stays 0x80. It
  // reaches the colour given to the holder.
  EXPECT_EQ(holder.placed_colour, 0x80400080u) << "brightness scales red, green and blue";
  half_red.reset();
  green.reset();
  dim.reset();
  puppet->step_now(0.0);
  EXPECT_EQ(implement.colour(), 0xFFFFFFFFu);
  EXPECT_EQ(holder.placed_colour, 0xFFFFFFFFu);
}

// The most recently added live handle wins outright; values are not combined. The answer is worked
// out on each call, so a released handle counts at once without a step.
TEST_F(PuppetImplement, TheLaterInvertHandleDecides) {
  EXPECT_FALSE(implement.is_inverted());
  auto earlier = std::make_shared<bool>(true);
  auto later = std::make_shared<bool>(false);
  implement.add_invert(earlier);
  implement.add_invert(later);
  EXPECT_FALSE(implement.is_inverted());
  later.reset();
  EXPECT_TRUE(implement.is_inverted());
  earlier.reset();
  EXPECT_FALSE(implement.is_inverted());
}

// Any live request replaces the base instead of adding to it: the result is the largest request,
// no lower than 0, plus the offsets. A NaN request is ignored. Adding recalculates at once, but a
// release goes unnoticed until update_pull runs.
TEST_F(PuppetImplement, PullTakesTheLargestRequestPlusTheOffsets) {
  EXPECT_FLOAT_EQ(implement.pull(), 1.0f);
  implement.set_pull(2.0f, 0.0f);
  EXPECT_FLOAT_EQ(implement.pull(), 2.0f);
  implement.set_pull(NAN, NAN);
  EXPECT_FLOAT_EQ(implement.pull(), 2.0f) << "NaN keeps the base";
  EXPECT_FALSE(implement.has_render_param());
  auto low = std::make_shared<float>(-1.0f);
  auto high = std::make_shared<float>(0.5f);
  auto unset = std::make_shared<float>(NAN);
  implement.add_pull_request(low);
  EXPECT_FLOAT_EQ(implement.pull(), 0.0f) << "a negative request counts as 0";
  implement.add_pull_request(high);
  implement.add_pull_request(unset);
  // The largest of -1, 0.5 and the ignored NaN is 0.5; the offset then makes it 0.75. With the
  // requests gone, the base of 2 returns and gives 2 + 0.25 = 2.25.
  EXPECT_FLOAT_EQ(implement.pull(), 0.5f);
  auto offset = std::make_shared<float>(0.25f);
  implement.add_pull_offset(offset);
  EXPECT_FLOAT_EQ(implement.pull(), 0.75f);
  low.reset();
  high.reset();
  unset.reset();
  implement.update_pull();
  EXPECT_FLOAT_EQ(implement.pull(), 2.25f) << "back to the base with the offset";
  offset.reset();
  implement.update_pull();
  EXPECT_FLOAT_EQ(implement.pull(), 2.0f);
}

// The eye is 20 units away and the pull is 4, so the puppet moves to z = -4 and 16 of the 20 units
// remain. Extents shrink by 16 / 20 = 0.8, which keeps the size on screen the same although the
// puppet is nearer.
TEST_F(PuppetImplement, PlacementPullsTowardTheEyeAndScalesTheExtents) {
  core::view_record().current.eye = D3DXVECTOR3(0.0f, 0.0f, -20.0f);
  implement.base_position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  implement.set_pull(4.0f, 0.0f);
  puppet->step_now(0.0);
  EXPECT_NEAR(holder.placed_position.z, -4.0f, 1e-4f);
  EXPECT_NEAR(holder.placed_extents.x, 0.8f, 1e-5f);
  EXPECT_NEAR(holder.placed_extents.y, 0.8f, 1e-5f);
  implement.set_pull(0.0f, 0.0f);
  puppet->step_now(0.0);
  EXPECT_EQ(holder.placed_position.z, 0.0f);
  // The view record is shared, so the eye goes back to the origin for whatever runs next.
  core::view_record().current.eye = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

TEST_F(PuppetImplement, TheModelDrawHookSwitchesLightsAndAsksTheRenderCallback) {
  std::vector<std::int32_t> lists;
  bool skip = false;
  puppet->set_render_callback([&](const render_callback_param_t& param) {
    const auto& model = static_cast<const model_render_callback_param_t&>(param);
    EXPECT_EQ(model.owner, puppet.get());
    // The sign records the side of the draw: list 3 is noted as 3 before it and as -3 after it.
    lists.push_back(model.before ? model.list : -model.list);
    return skip;
  });
  log->calls.clear();
  EXPECT_EQ(implement_t::model_render_callback(nullptr, 1, 2, 0, 0, nullptr, &implement), 0);
  skip = true;
  // The callback's answer is returned as the hook's result, 1 meaning skip. The lights are still
  // switched for a skipped list, as the log shows below.
  EXPECT_EQ(implement_t::model_render_callback(nullptr, 1, 3, 0, 0, nullptr, &implement), 1) << "skipped";
  EXPECT_EQ(implement_t::model_render_callback(nullptr, 0, 3, 0, 0, nullptr, &implement), 1);
  EXPECT_EQ(lists, (std::vector<std::int32_t>{2, 3, -3}));
  EXPECT_EQ(log->calls, (std::vector<std::string>{"lights before", "lights before", "lights after"}));
}

TEST(CameraPull, StopsFiveUnitsShortOfTheEyeUnlessAlreadyNearer) {
  const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 far(0.0f, 0.0f, 20.0f);
  float factor = 1.0f;
  // A pull of 100 over a distance of 20 is cut to 15, leaving 5 units and a factor of 5 / 20 =
  // 0.25. A point already within 5 units stays put but still reports true; false is for a zero
  // pull or a point at the eye, where there is no direction to move in.
  EXPECT_TRUE(graphic::pull_toward_camera(far, factor, 100.0f, eye));
  EXPECT_FLOAT_EQ(far.z, 5.0f);
  EXPECT_FLOAT_EQ(factor, 0.25f);
  D3DXVECTOR3 near(0.0f, 3.0f, 0.0f);
  factor = 1.0f;
  EXPECT_TRUE(graphic::pull_toward_camera(near, factor, 1.0f, eye));
  EXPECT_FLOAT_EQ(near.y, 3.0f);
  EXPECT_FALSE(graphic::pull_toward_camera(near, factor, 0.0f, eye));
  D3DXVECTOR3 at_eye = eye;
  EXPECT_FALSE(graphic::pull_toward_camera(at_eye, factor, 1.0f, eye));
}

// The step count is the time multiplied by the rate, rounded up, and the steps are equal. At rate
// 60, 0.1 s gives 6 steps, while 0.025 s gives 1.5, hence 2 steps of 0.0125 s instead of one full
// frame and a remainder.
TEST_F(PuppetImplement, LongStepsAreCutIntoFramesOfTheHolderRate) {
  struct Case {
    double delta;
    std::vector<double> steps;
  };
  for (const Case& c : {Case{0.1, std::vector<double>(6, 1.0 / 60)}, Case{1.0 / 60, {1.0 / 60}},
                        Case{0.025, {0.0125, 0.0125}}}) {
    log->updates.clear();
    Advance(c.delta);
    ASSERT_EQ(log->updates.size(), c.steps.size()) << c.delta;
    for (std::size_t i = 0; i < c.steps.size(); ++i) EXPECT_NEAR(log->updates[i], c.steps[i], 1e-12);
  }
  log->updates.clear();
  Advance(0.5, false);
  EXPECT_EQ(log->updates, std::vector<double>{0.0}) << "a scene not running updates by 0";
}

TEST(PuppetImplementSteps, AHugeRateCutsAFrameIntoAtMostAThousandSteps) {
  Definitions definitions;
  auto log = std::make_shared<RecordingHolder::log_t>();
  // At this rate one second would need two billion steps; the cap keeps a bad rate from stalling
  // the frame.
  auto puppet = MakePuppet(log, {}, 2000000000);
  advancer::state_t state;
  state.delta = 1.0;
  state.running = true;
  puppet->get()->advance(state);
  EXPECT_EQ(log->updates.size(), 1000u);
}

TEST(PuppetHandle, AnUndefinedVisualGivesAnEmptyHandleThatDoesNothing) {
  Definitions definitions;
  puppet_t puppet(nullptr, 'S', wstring_t(u"nobody"), 1.0f, false, true);
  EXPECT_FALSE(puppet);
  EXPECT_FALSE(puppet.play(string_t("STAND")).first);
  EXPECT_EQ(puppet.anime_length(string_t("STAND")), 0.0);
  // Even without a visual a usable request handle comes back, so callers can store it without a
  // special case.
  EXPECT_TRUE(puppet.set_anime(string_t("RUN"), 1, true, false));
  EXPECT_FALSE(puppet.clone());
  puppet.step_now(0.1);
}

TEST(PuppetHandle, AnEffectPuppetHasNoPermanentRequests) {
  auto implementation = make_implement(0, false, 0, 0, 0.0f);
  ASSERT_TRUE(implementation);
  EXPECT_TRUE(implementation->holder());
  EXPECT_FALSE(implementation->stand_request());
  EXPECT_EQ(static_cast<advancer::node_t&>(*implementation).priority(), 2147483642);
}

}  // namespace

}  // namespace implement_test
