// The actor callbacks of visibility and overlays: fader requests kept by live owners only, the
// fade query that makes no fader, the half-second fades and timed opacity in argument order, the
// erase burst's glows drawn from the global generator, footers, condition icons, marker hide
// tokens and the radar-hide list.
#include "battle/presentation/callbacks/visibility_callbacks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/presentation/actor/actor_fixture.h"
#include "battle/presentation/actor/fader.h"
#include "battle/presentation/overlays/footer.h"
#include "battle/presentation/overlays/picture_overlays.h"
#include "core/scene3d/effect_runtime.h"
#include "effect/factory/effect_makers.h"
#include "support/spawn_recorder.h"
#include "tlib/sys/random.h"

namespace {

using actor_fixture::ActorTest;
using actor_fixture::CombinedOpacity;
using tovrane::gameid::UNIT_ID;
namespace ui = tovrane::Interface;

// Drives the callbacks that change how a single actor is seen: opacity, burst glows, footers,
// condition icons, auras and hide tokens. The fixture adds one actor for unit 1 and swaps the glow
// maker for a recorder, so a burst can be read back as a list of spawned effects. Commands go
// through the facade's root and take effect on the push; timed changes need the rig to run as
// well. Owners and tokens are held weakly, so a request whose owner has gone by the time it runs
// is ignored.
constexpr UNIT_ID kSeen{1};

using test_support::SpawnedEffects;
using test_support::spawned_effect_t;

class VisibilityCallbacksTest : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    // Look 5 is the one the footer test gives to unit 2, to get text where other looks show a
    // gauge.
    test_support::FldRecord text_footer = actor_fixture::LookRecord(5, 'S', 1);
    text_footer.Set(128, std::uint8_t{0x10});
    WriteLooks({text_footer});
    actor = Add(1, 2, 4, 4);
    ASSERT_TRUE(actor && actor->puppet);
    // Cleared after the actor has been added, so that the counts in the tests start from zero.
    SpawnedEffects().clear();
    tovrane::efEffect::test::ResetEffectMakers();
    // Registered after the reset, which would otherwise remove it again. From here on the glows
    // are recorded by the test.
    tovrane::efEffect::RegisterEffectMaker(test_support::white_glow_maker, test_support::RecordSpawn<test_support::white_glow_maker>);
    // The burst tests seed the global generator, so its state is saved here and put back in
    // TearDown.
    saved_state_ = global_xorshift128();
  }
  void TearDown() override {
    global_xorshift128() = saved_state_;
    tovrane::efEffect::test::ResetEffectMakers();
    // The actor has to go before the base fixture takes down the scene it belongs to.
    actor.reset();
    ActorTest::TearDown();
  }
  void Run(const std::shared_ptr<tovrane::driver::node_t>& command) { rig_->facade.root()->push(command); }

  std::shared_ptr<ui::actor_t> actor;
  xorshift128_t saved_state_{};
};

TEST_F(VisibilityCallbacksTest, ShowAndFadeNeedALiveOwnerAndMakeTheFaderWhenNeeded) {
  auto gone = std::make_shared<int>(0);
  // Both commands are made while the owner lives and run after it has gone, so it is the check at
  // run time that counts.
  const auto show = rig_->facade.show_actor(kSeen, gone, ui::fade_speed_t(true), ui::fade_speed_t(true), 0);
  const auto fade = rig_->facade.fade_actor(kSeen, gone, ui::fade_speed_t(true), ui::fade_speed_t(true), 0, 0.0);
  gone.reset();
  Run(show);
  Run(fade);
  EXPECT_FALSE(actor->fader) << "an owner gone before the chain arrived changes nothing";

  auto owner = std::make_shared<int>(0);
  Run(ui::make_fade_actor_callback(Facade(), kSeen, owner, ui::fade_speed_t(true), ui::fade_speed_t(true), 0, 0.25));
  ASSERT_TRUE(actor->fader);
  // Read without stepping a frame: with this speed the opacity of 0.25 is reached at once.
  EXPECT_FLOAT_EQ(CombinedOpacity(*actor), 0.25f);
  EXPECT_TRUE(rig_->facade.is_actor_fading(kSeen));
  auto shower = std::make_shared<int>(0);
  // The fade's owner is still alive, so both requests stand; priority -1 beats 0 and the actor is
  // fully visible.
  Run(ui::make_show_actor_callback(Facade(), kSeen, shower, ui::fade_speed_t(true), ui::fade_speed_t(true), -1));
  EXPECT_FLOAT_EQ(CombinedOpacity(*actor), 1.0f) << "the show of a smaller priority is in force";
}

TEST_F(VisibilityCallbacksTest, TheFadeQueryIsFalseWithoutActorOrFaderAndAfterTheOwnerExpired) {
  EXPECT_FALSE(rig_->facade.is_actor_fading(UNIT_ID{42}));
  EXPECT_FALSE(rig_->facade.is_actor_fading(kSeen));
  EXPECT_FALSE(actor->fader) << "the query makes no fader";
  auto owner = std::make_shared<int>(0);
  Run(rig_->facade.fade_actor(kSeen, owner, ui::fade_speed_t(1.0), ui::fade_speed_t(1.0), 0, 0.0));
  EXPECT_TRUE(rig_->facade.is_actor_fading(kSeen));
  // Nothing is stepped after this, so the query itself must look at whether the owner still lives.
  owner.reset();
  EXPECT_FALSE(rig_->facade.is_actor_fading(kSeen));
}

TEST_F(VisibilityCallbacksTest, TimedAlphaTakesItsFourValuesInOrder) {
  // The values are the opacity, the whole duration, the fade-in time and the fade-out time. With
  // the two fade times swapped, the first check would find 0.65 and not 0.3.
  Run(rig_->facade.time_alpha(kSeen, 0.3, 2.0, 0.5, 1.0));
  rig_->run(0.5, 0.125);
  EXPECT_FLOAT_EQ(CombinedOpacity(*actor), 0.3f) << "faded in over the first half second";
  rig_->run(1.0, 0.125);
  // At 1.5 s of 2 s the last second is half over: 0.3 + 0.5 * (1 - 0.3) = 0.65.
  EXPECT_FLOAT_EQ(CombinedOpacity(*actor), 0.65f) << "half-way back over the last second";
}

TEST_F(VisibilityCallbacksTest, AFloorObjectFadesOutAndInThroughTheFacade) {
  auto init = std::make_shared<ui::unit_actor_init_t>(UNIT_ID{2}, 2, 1, 2, 2, 100.0, true);
  const auto object = Facade().add_actor(init);
  ASSERT_TRUE(object && object->puppet);
  Run(rig_->facade.fade_in_out(UNIT_ID{2}, false, true));
  // The last argument is true in both calls, and the opacity is reached with no frame run in
  // between.
  EXPECT_FLOAT_EQ(CombinedOpacity(*object), 0.0f);
  Run(rig_->facade.fade_in_out(UNIT_ID{2}, true, true));
  EXPECT_FLOAT_EQ(CombinedOpacity(*object), 1.0f);
}

TEST_F(VisibilityCallbacksTest, TheBurstSpawnsTwoRingsOfGlowsFromTheGlobalGeneratorThenItsSound) {
  global_xorshift128() = {1, 2, 3, 4};
  // Read before the burst, which has its glows join group 2 while they spawn and must put the
  // setting back afterwards.
  const std::uint8_t group_before = tovrane::core::effect_table_state().join_group_2;
  actor->set_base_position({10.0f, 1.0f, -20.0f});
  Run(ui::make_erase_actors_callback(Facade(), kSeen, 2));
  ASSERT_EQ(SpawnedEffects().size(), 8u);
  // Seeding again with the same four words replays the sequence that the burst drew from.
  global_xorshift128() = {1, 2, 3, 4};
  for (std::size_t i = 0; i < 8; ++i) {
    // Each glow takes two draws, first the offset in y and then the one in x. Separate statements
    // fix that order; swapping them would mismatch every expected position.
    const float r1 = random_float({-2.0f, 2.0f});
    const float r2 = random_float({-2.0f, 2.0f});
    EXPECT_GE(r1, -2.0f);
    EXPECT_LT(r1, 2.0f);
    // The first four glows form the near ring, 2 up and 3.3 back in z; the other four lie 4 up and
    // 6.65 back.
    const bool near = i < 4;
    const spawned_effect_t& glow = SpawnedEffects()[i];
    EXPECT_EQ(glow.position,
              D3DXVECTOR3(10.0f + r2, 1.0f + (near ? 2.0f : 4.0f) + r1, -20.0f - (near ? 3.3f : 6.65f)))
        << i;
    EXPECT_EQ(glow.scale, 20.0f);
    EXPECT_TRUE(glow.group_2);
  }
  EXPECT_EQ(tovrane::core::effect_table_state().join_group_2, group_before);
  ASSERT_FALSE(rig_->sounds.plays.empty());
  EXPECT_EQ(rig_->sounds.plays.back().name, u"sc113");
  EXPECT_EQ(rig_->sounds.plays.back().volume, 1.0f);
  // Removing the actor is left to another command, so the two can be ordered independently.
  EXPECT_EQ(Facade().find_actor(kSeen), actor) << "the burst does not erase the actor";
}

TEST_F(VisibilityCallbacksTest, ABurstOfSizeZeroDrawsNothingAndSpawnsZeroGlowsOnTheRings) {
  global_xorshift128() = {1, 2, 3, 4};
  ui::erase_burst({10.0f, 1.0f, -20.0f}, 0);
  // The state words are still the seed, so an empty range must not take a draw from the generator.
  EXPECT_EQ(global_xorshift128().x, 1u);
  EXPECT_EQ(global_xorshift128().w, 4u);
  ASSERT_EQ(SpawnedEffects().size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    // The rings' heights shrink with the size, from 2 and 4 at size 2 to nothing here, while their
    // distances in z stay fixed.
    EXPECT_EQ(SpawnedEffects()[i].position, D3DXVECTOR3(10.0f, 1.0f, i < 4 ? -20.0f - 3.3f : -20.0f - 6.65f)) << i;
    EXPECT_EQ(SpawnedEffects()[i].scale, 0.0f);
  }
}

TEST_F(VisibilityCallbacksTest, FootersShowTextOrGaugeAndALookWithTextFootersShowsOnlyTheText) {
  Run(rig_->facade.footer_hp(kSeen, 30.0, 40.0, 1));
  ASSERT_TRUE(actor->footer_overlay && actor->footer_overlay->hp);
  EXPECT_TRUE(actor->footer_overlay->hp->alt) << "mode 1: the second picture set";
  // The gauge's target is a percentage: 30 of 40 gives 75.
  EXPECT_EQ(actor->footer_overlay->hp->value.target, 75);
  Run(rig_->facade.footer(kSeen, tovrane::wstring_t(u"Lv 3")));
  // Text and gauge exclude each other, so setting the text removes the gauge made before.
  EXPECT_FALSE(actor->footer_overlay->hp);
  ASSERT_TRUE(actor->footer_overlay->text);
  EXPECT_EQ(std::u16string(actor->footer_overlay->text->text.c_str()), u"Lv 3");

  const auto texted = Add(2, 5, 6, 6);
  ASSERT_TRUE(texted);
  // The caller passes both the text and the gauge values; the actor's look decides which of them
  // is used.
  Run(rig_->facade.footer_auto(UNIT_ID{2}, tovrane::wstring_t(u"Gem"), 1, 10.0, 20.0));
  ASSERT_TRUE(texted->footer_overlay);
  EXPECT_FALSE(texted->footer_overlay->hp);
  ASSERT_TRUE(texted->footer_overlay->text);
  EXPECT_EQ(std::u16string(texted->footer_overlay->text->text.c_str()), u"Gem");
  Run(ui::make_footer_auto_callback(Facade(), kSeen, tovrane::wstring_t(u"Gem"), 0, 10.0, 20.0));
  ASSERT_TRUE(actor->footer_overlay->hp) << "another look shows the gauge";
  // 10 of 20 gives 50, so the gauge is built anew from these values and not from the earlier 75.
  EXPECT_EQ(actor->footer_overlay->hp->value.target, 50);
}

TEST_F(VisibilityCallbacksTest, ConditionIconsAreTheListCopiedWhenTheMakerWasCalled) {
  std::vector<std::int32_t> ids{3, 1};
  const auto command = rig_->facade.conditions(kSeen, ids, {});
  // Emptying the caller's list before the command runs shows that the command holds its own copy.
  ids.clear();
  Run(command);
  ASSERT_TRUE(actor->conditions_overlay);
  // The ids went in as 3, 1 and come out in ascending order.
  EXPECT_EQ(actor->conditions_overlay->ids, (std::vector<std::int32_t>{1, 3}));
}

TEST_F(VisibilityCallbacksTest, AnAuraIsSwitchedOnWithItsParametersAndOffAgain) {
  Run(ui::make_change_aura_callback(Facade(), kSeen, {1, 2.0f, 3.0f}, true));
  // The first parameter picks the slot in the actor's auras, and the two floats are stored as a
  // pair.
  EXPECT_TRUE(actor->auras[1]);
  EXPECT_EQ(actor->aura_params, (std::pair<float, float>{2.0f, 3.0f}));
  Run(ui::make_change_aura_callback(Facade(), kSeen, {1, 1.0f, 1.0f}, false));
  EXPECT_FALSE(actor->auras[1]);
}

TEST_F(VisibilityCallbacksTest, MarkerAndRadarTokensJoinOnlyWhileTheyLive) {
  auto hider = std::make_shared<int>(0);
  Run(ui::make_hide_marker_callback(Facade(), kSeen, hider));
  ASSERT_FALSE(actor->marker_state.hide_tokens.empty());
  EXPECT_FALSE(actor->marker_state.hide_tokens.back().expired());

  std::vector<std::weak_ptr<const void>>& radar = actor->marker_state.radar_hide;
  auto first = std::make_shared<int>(1);
  auto middle = std::make_shared<int>(2);
  auto last = std::make_shared<int>(3);
  radar = {first, middle, last};
  // The list now holds one live entry followed by two expired ones, the case in which its tail can
  // be trimmed.
  middle.reset();
  last.reset();
  auto gone = std::make_shared<int>(4);
  const auto late = ui::make_radar_hide_callback(Facade(), kSeen, gone);
  gone.reset();
  Run(late);
  // The token is checked before the list is tidied, so even the expired entries are still there.
  EXPECT_EQ(radar.size(), 3u) << "a token gone by then leaves the list as it was";

  auto token = std::make_shared<int>(5);
  Run(ui::make_radar_hide_callback(Facade(), kSeen, token));
  ASSERT_EQ(radar.size(), 2u) << "the expired entries at the end were dropped, down to the live one";
  EXPECT_EQ(radar.front().lock(), first);
  EXPECT_EQ(radar.back().lock(), token);
}

}  // namespace
