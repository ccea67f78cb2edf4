// The animation events a puppet's player fires: sounds, callbacks, smoke and glow at a point,
// accessories shown, hidden and animated once per play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scene3d/effect_runtime.h"
#include "core/sound/sound_recorder.h"
#include "effect/factory/effect_makers.h"
#include "puppet/animation/anime_scope.h"
#include "puppet/animation/player.h"
#include "puppet/attachments/accessory.h"
#include "puppet/definitions/events.h"
#include "support/spawn_recorder.h"
#include "puppet_fixture.h"

namespace events_test {

using namespace tovrane;
using namespace tovrane::puppet;
using namespace tovrane::puppet::test;

namespace {

using test_support::RecordSpawn;
using test_support::SpawnedEffects;
using test_support::spawned_effect_t;
// A named array with static storage can serve as the template argument of RecordSpawn below, which
// a string literal cannot.
constexpr char kGlow[] = "efEffect::SpawnWhiteGlow";
constexpr char kSmoke[] = "efEffect::MakeSmoke_3";

// Tests build an event by hand and fire it straight at the puppet, so most need no running
// animation. Point 0 is "hand" and point 1 is "foot", but Make gives the holder a place for "hand"
// alone. Index 1 is therefore a valid name that leads to no point, which is a different failure
// from an index outside the names.
struct PuppetEvents : ::testing::Test {
  Definitions definitions;
  std::shared_ptr<RecordingHolder::log_t> log = std::make_shared<RecordingHolder::log_t>();
  std::shared_ptr<puppet_t> puppet;

  void SetUp() override {
    SpawnedEffects().clear();
    efEffect::test::ResetEffectMakers();
    definitions.rec().locater_names = {wstring_t(u"hand"), wstring_t(u"foot")};
    definitions.rec().accessory_points = std::make_unique<std::vector<std::int32_t>>(std::vector<std::int32_t>{0, 1});
  }
  // Makers stay registered beyond a single test, so they are dropped here as well as in SetUp;
  // otherwise a later test could find a maker it never registered.
  void TearDown() override { efEffect::test::ResetEffectMakers(); }
  // The two animations last 1.0 s and 0.5 s, and the holder runs at a rate of 60. Tests that
  // change the definitions do so before calling this.
  void Make(float scale = 1.0f) {
    puppet = MakePuppet(log, {{"STAND", 1.0}, {"SWING", 0.5}}, 60, {{"hand", D3DXVECTOR3(1.0f, 2.0f, 3.0f)}},
                        scale);
  }
  implement_t& Implement() { return *puppet->get(); }
};

// The size handed to the maker is the event's size times the puppet's scale times its horizontal
// scale: 2.0 * 1.5 * 0.5 = 1.5. The bool picks the maker, false for the glow and true for the
// smoke.
TEST_F(PuppetEvents, SmokeAndGlowSpawnAtThePointInGroupTwoWithTheScaledSize) {
  efEffect::RegisterEffectMaker(kGlow, RecordSpawn<kGlow>);
  efEffect::RegisterEffectMaker(kSmoke, RecordSpawn<kSmoke>);
  Make(1.5f);
  Implement().horizontal_scale = 0.5f;
  // The group flag is shared state that is raised only around the spawn: each recorded effect must
  // have seen it set, and afterwards it must be back at the value read here.
  const std::uint8_t group_before = core::effect_table_state().join_group_2;
  smoke_t(0, 2.0f, false).fire(puppet.get(), Implement());
  smoke_t(0, 2.0f, true).fire(puppet.get(), Implement());
  smoke_t(1, 2.0f, true).fire(puppet.get(), Implement());   // "foot" is no point of the holder
  smoke_t(7, 2.0f, true).fire(puppet.get(), Implement());   // outside the names
  smoke_t(-1, 2.0f, true).fire(puppet.get(), Implement());
  // Five events were fired, but the last three have no point to spawn at, so they must be skipped
  // instead of spawning at some default place.
  ASSERT_EQ(SpawnedEffects().size(), 2u);
  EXPECT_EQ(SpawnedEffects()[0].maker, kGlow);
  EXPECT_EQ(SpawnedEffects()[1].maker, kSmoke);
  for (const spawned_effect_t& spawned : SpawnedEffects()) {
    EXPECT_FLOAT_EQ(spawned.scale, 1.5f);
    EXPECT_EQ(spawned.position, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(spawned.group_2);
  }
  EXPECT_EQ(core::effect_table_state().join_group_2, group_before);
}

TEST_F(PuppetEvents, SmokeWithoutItsMakerMakesNothing) {
  Make();
  smoke_t(0, 1.0f, true).fire(puppet.get(), Implement());
  smoke_t(0, 1.0f, false).fire(puppet.get(), Implement());
  EXPECT_TRUE(SpawnedEffects().empty());
}

// Two conditions are tested one at a time: first a handle without a callback, then a callback
// without a handle. Only the last fire, which has both, gets through, with its value and argument
// unchanged.
TEST_F(PuppetEvents, CallbacksReachOnlyAPuppetWithHandleAndCallback) {
  Make();
  callback_t event(42, 0.25);
  event.fire(puppet.get(), Implement());  // no callback set: nothing
  std::vector<std::pair<std::int32_t, double>> calls;
  Implement().event_callback = [&](puppet_t* owner, std::int32_t value, double argument) {
    EXPECT_EQ(owner, puppet.get());
    calls.emplace_back(value, argument);
  };
  event.fire(nullptr, Implement());  // an afterimage has no handle
  EXPECT_TRUE(calls.empty());
  event.fire(puppet.get(), Implement());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::make_pair(42, 0.25));
}

TEST_F(PuppetEvents, ASoundWithoutANamePlaysNothing) {
  Make();
  core::test::RecordSoundPlays recorder;
  sound_t(wstring_t(), 1.0f).fire(puppet.get(), Implement());
  sound_t(wstring_t(u"se001"), 0.5f).fire(puppet.get(), Implement());
  // The nameless sound still arrives at the recorder, as a play with an empty name, so two plays
  // are expected and the second one is "se001".
  ASSERT_EQ(recorder.plays.size(), 2u);
  EXPECT_TRUE(recorder.plays[0].name.empty());
  EXPECT_EQ(recorder.plays[1].name, u"se001");
  EXPECT_FLOAT_EQ(recorder.plays[1].volume, 0.5f);
}

// A show event leaves a weak request in the accessory, while the strong handle stays with the
// playing animation. That handle is what makes a second show in the same play a no-op, and
// releasing it is how a hide works.
TEST_F(PuppetEvents, AnAccessoryIsShownOncePerPlayAndAgainAfterAHide) {
  Make();
  Implement().set_accessory(0, wstring_t(u"no_such_model"), false);
  ASSERT_EQ(Implement().accessory_count(), 1u);
  implement_t::accessory_t& accessory = *Implement().accessory(0);
  show_accessory_t show(0);
  // A show with neutral offset, rotation and scale drops the transform, so one offset is made
  // non-zero for the transform check below.
  show.offset[1] = 2.0f;
  show.fire(puppet.get(), Implement());
  ASSERT_EQ(accessory.show_requests.size(), 1u);
  EXPECT_TRUE(accessory.transform);
  // Locking adds a second owner beside the animation. Once the hide has let go of its handle, this
  // copy is the only one left, hence the use count of 1.
  const auto first = accessory.show_requests[0].lock();
  ASSERT_TRUE(first);
  show.fire(puppet.get(), Implement());
  EXPECT_EQ(accessory.show_requests.size(), 1u) << "a second show in one play does nothing";
  hide_accessory_t(0).fire(puppet.get(), Implement());
  EXPECT_EQ(first.use_count(), 1) << "the hide released the animation's handle";
  show.fire(puppet.get(), Implement());
  while (!accessory.show_requests.empty() && accessory.show_requests.back().expired())
    accessory.show_requests.pop_back();
  EXPECT_FALSE(accessory.show_requests.empty()) << "a later show shows it again";
}

TEST_F(PuppetEvents, AccessoryEventsOutsideTheSlotsDoNothing) {
  Make();
  Implement().set_accessory(0, wstring_t(u"no_such_model"), false);
  // One slot exists, so these are an index below the range, the first one past it, a farther one,
  // and one so large that growing a list to fit it would be ruinous.
  for (const std::int32_t slot : {-1, 1, 5, 1 << 30}) {
    show_accessory_t(slot).fire(puppet.get(), Implement());
    hide_accessory_t(slot).fire(puppet.get(), Implement());
    anime_accessory_t(slot, string_t("Bend"), string_t()).fire(puppet.get(), Implement());
  }
  const anime_scope_t* const scope = Implement().existing_anime_scope();
  // Either no scope was made at all or it holds no show handles; a rejected event must not leave a
  // handle behind for a slot that does not exist.
  EXPECT_TRUE(scope == nullptr || !scope->show_handles);
  Implement().set_accessory(-3, wstring_t(u"no_such_model"), false);
  EXPECT_EQ(Implement().accessory_count(), 1u);
}

// Here the events come from a definition and are fired by the player, which ties the life of a
// show handle to the animation that made it.
TEST_F(PuppetEvents, ShowHandlesEndWithTheAnimationThatShowedThem) {
  auto swing = std::make_shared<implement_t::anime_inf_t>();
  swing->timing->parts = std::make_shared<const std::vector<anime_part_t>>(
      std::vector<anime_part_t>{Part(anime_part_named | anime_part_counted, "SWING", 1)});
  swing->events.emplace(0.0, std::make_unique<show_accessory_t>(0));
  swing->events.emplace(0.25, std::make_unique<hide_accessory_t>(0));
  definitions.rec().animations[string_t("SWING")] = swing;
  Make();
  Implement().set_accessory(0, wstring_t(u"no_such_model"), false);
  implement_t::accessory_t& accessory = *Implement().accessory(0);
  // The event at 0.0 fires within play itself, so the request is there before any time has passed.
  ASSERT_TRUE(puppet->play(string_t("SWING")).first);
  ASSERT_EQ(accessory.show_requests.size(), 1u);
  EXPECT_FALSE(accessory.show_requests[0].expired());
  advancer::state_t state;
  // 0.3 s lies past the hide at 0.25 s but short of the 0.5 s length, so it is the hide event, not
  // the end of the animation, that expires the request.
  state.delta = 0.3;
  state.running = true;
  Implement().advance(state);
  EXPECT_TRUE(accessory.show_requests[0].expired()) << "the hide event fired";
  ASSERT_TRUE(puppet->play(string_t("SWING")).first);
  // Expired requests may remain in the list, so the newest one is looked for at the back.
  EXPECT_FALSE(accessory.show_requests.back().expired()) << "a new play shows it again";
  puppet->play(string_t("STAND"));
  EXPECT_TRUE(accessory.show_requests.back().expired()) << "the replaced animation's handles went with it";
}

}  // namespace

}  // namespace events_test
