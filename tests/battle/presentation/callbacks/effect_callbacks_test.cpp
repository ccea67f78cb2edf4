// The effect and flash callbacks: a single record on a unit, the pop-ups at a point and the
// play commands' sound modes, whose clean-up runs also when creating throws.
#include "battle/presentation/callbacks/effect_callbacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "battle/presentation/callbacks/effect_fixture.h"
#include "battle/presentation/callbacks/screen_flash.h"
#include "effect/factory/effect_makers.h"

namespace {

namespace ui = tovrane::Interface;
using effect_fixture::unset_f;
using effect_fixture::Singly;

// A flash shows up as one more holder in the core's list, while an ordinary effect shows up in
// Requests, so the tests can tell which of the two an effect number led to.
class EffectCallbacks : public effect_fixture::EffectTest {
 protected:
  std::size_t Flashes() { return rig_->core().holder_list().size(); }
};

// Record 1 sets height and scale; record 2 leaves both NaN and gets the actor's position and scale
// 1. Effect 65536 is the flash, which adds a holder and no request, and 65537 shows neither.
// Record 9 does not exist and is passed over.
TEST_F(EffectCallbacks, ASingleRecordPlaysAtTheActorRaisedByItsHeight) {
  WriteLooks();
  WriteSingly({Singly(1, 120, 2.0f, 1.5f), Singly(2, 121), Singly(3, 65536), Singly(4, 65537)});
  ui::implement_t& owner = Facade();
  const auto actor = Add(5, 2, 3, 4);
  Run(ui::make_flash_callback(owner, 9, tovrane::gameid::UNIT_ID{5}));  // no such record
  EXPECT_TRUE(Requests().empty());
  Run(ui::make_flash_callback(owner, 1, tovrane::gameid::UNIT_ID{5}));
  Run(ui::make_flash_callback(owner, 2, tovrane::gameid::UNIT_ID{5}));
  ASSERT_EQ(Requests().size(), 2u);
  EXPECT_EQ(Requests()[0].request.id, 120);
  EXPECT_EQ(Requests()[0].request.position, actor->position + D3DXVECTOR3(0.0f, 2.0f, 0.0f));
  EXPECT_EQ(Requests()[0].request.scale, 1.5f);
  EXPECT_TRUE(Requests()[0].in_group_2);
  EXPECT_EQ(Requests()[1].request.position, actor->position);  // a NaN height adds nothing
  EXPECT_EQ(Requests()[1].request.scale, 1.0f);
  // Both requests were made in group 2, so the joining flag must be down again afterwards, or
  // later effects would join the group as well.
  EXPECT_EQ(tovrane::core::effect_table_state().join_group_2, 0);

  // Counted from here, because only the difference matters and the list may already hold
  // something.
  const std::size_t before = Flashes();
  Run(ui::make_flash_callback(owner, 3, tovrane::gameid::UNIT_ID{77}));  // the flash needs no actor
  EXPECT_EQ(Flashes(), before + 1);
  Run(ui::make_flash_callback(owner, 4, tovrane::gameid::UNIT_ID{5}));
  EXPECT_EQ(Flashes(), before + 1);
  EXPECT_EQ(Requests().size(), 2u);
}

// A value other than zero chooses by its sign alone: 33.9 gives 708 even with alternate set. Only
// zero looks at alternate, 708 without it and 709 with it.
TEST_F(EffectCallbacks, NumberPopUpsChooseTheirEffectBySignAndShowTheTruncatedMagnitude) {
  ui::implement_t& owner = Facade();
  const D3DXVECTOR3 at(1.0f, 2.0f, 3.0f);
  struct case_t {
    double value;
    bool alternate;
    std::int32_t id;
    std::int32_t shown;
  };
  // The shown number drops the sign and the fraction, so -12.7 shows 12. Beyond the 32-bit range
  // it stops at 2147483647, and NaN counts as a plain zero.
  const case_t cases[] = {{0.0, false, 708, 0},   {0.0, true, 709, 0},   {-12.7, false, 709, 12},
                          {33.9, true, 708, 33},  {1e300, false, 708, 2147483647},
                          {-1e300, false, 709, 2147483647}, {std::nan(""), false, 708, 0}};
  for (const case_t& c : cases) Run(ui::make_number_popup_at(owner, at, c.value, c.alternate));
  // Stops the test on a wrong count, since the loop indexes the requests by case.
  ASSERT_EQ(Requests().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].value);
    EXPECT_EQ(Requests()[i].request.id, cases[i].id);
    EXPECT_EQ(Requests()[i].request.ValueAsInt(), cases[i].shown);
    EXPECT_EQ(Requests()[i].request.position, at);
    EXPECT_EQ(Requests()[i].request.scale, 1.0f);
    EXPECT_TRUE(Requests()[i].in_group_2);
  }
}

// All three calls make an effect, but only the second may play a sound, so exactly one play is
// expected.
TEST_F(EffectCallbacks, TheLevelUpSoundsOnlyWhenAsked) {
  ui::implement_t& owner = Facade();
  Run(ui::make_levelup_at(owner, {0.0f, 1.0f, 0.0f}, false));
  Run(ui::make_levelup_at(owner, {0.0f, 1.0f, 0.0f}, true));
  Run(ui::make_subject_marker_at(owner, {0.0f, 1.0f, 0.0f}));
  ASSERT_EQ(Requests().size(), 3u);
  EXPECT_EQ(Requests()[0].request.id, 705);
  EXPECT_EQ(Requests()[2].request.id, 704);
  ASSERT_EQ(rig_->sounds.plays.size(), 1u);
  EXPECT_EQ(rig_->sounds.plays[0].name, u"se076");
  EXPECT_EQ(rig_->sounds.plays[0].volume, 1.0f);
}

// The runtime notes the levels at the moment of its step. Zeros there and 9000 and 8000 afterwards
// show the order: lower, create, step by 0 seconds, restore.
TEST_F(EffectCallbacks, AMutedPlayStepsTheEffectsSilentlyAndRestoresBothLevels) {
  ui::implement_t& owner = Facade();
  tovrane::VolumeLevels().sound = 9000;
  tovrane::VolumeLevels().voice = 8000;
  ui::play_payload_t payload;
  payload.targets = {{{1.0f, 0.0f, 1.0f}, 2.0f}};
  payload.effect = 120;
  // Both bytes are set so that the clean-up has something to clear; it goes by the first one.
  tovrane::core::effect_table_state().view_changed[0] = 1;
  tovrane::core::effect_table_state().view_changed[1] = 1;
  Run(ui::make_play_callback(owner, std::move(payload), ui::play_routine_t::own_scale, ui::play_sound_t::muted));
  ASSERT_EQ(Requests().size(), 1u);
  // own_scale passes on the target's scale of 2, where scale_1 would give 1.
  EXPECT_EQ(Requests()[0].request.scale, 2.0f);
  ASSERT_EQ(runtime.steps.size(), 1u);
  EXPECT_EQ(runtime.steps[0].seconds, 0.0);
  EXPECT_EQ(runtime.steps[0].sound_level, 0);
  EXPECT_EQ(runtime.steps[0].voice_level, 0);
  EXPECT_EQ(runtime.views, 1);
  EXPECT_EQ(runtime.lights, 1);
  EXPECT_EQ(tovrane::core::effect_table_state().view_changed[0], 0);
  EXPECT_EQ(tovrane::core::effect_table_state().view_changed[1], 0);
  EXPECT_EQ(tovrane::VolumeLevels().sound, 9000);
  EXPECT_EQ(tovrane::VolumeLevels().voice, 8000);
}

// Half is a ceiling and not a factor. Sound at 10000 comes down to half, but voice is already 500
// below it and stays there.
TEST_F(EffectCallbacks, AHalfPlayNeverRaisesALevel) {
  ui::implement_t& owner = Facade();
  const int half = tovrane::gain_to_volume(0.5);
  tovrane::VolumeLevels().sound = 10000;
  tovrane::VolumeLevels().voice = half - 500;
  ui::play_payload_t payload;
  payload.targets = {{{0.0f, 0.0f, 0.0f}, 3.0f}};
  payload.effect = 120;
  Run(ui::make_play_callback(owner, std::move(payload), ui::play_routine_t::scale_1, ui::play_sound_t::half));
  ASSERT_EQ(runtime.steps.size(), 1u);
  EXPECT_EQ(runtime.steps[0].sound_level, half);
  EXPECT_EQ(runtime.steps[0].voice_level, half - 500);
  // The target asks for 3, but scale_1 ignores it.
  EXPECT_EQ(Requests()[0].request.scale, 1.0f);
  EXPECT_EQ(tovrane::VolumeLevels().sound, 10000);
}

// The guard lowers the levels when built and does its clean-up when destroyed, so leaving the
// block by an exception runs it too. The step recorded level 0, which shows that it comes before
// the levels are restored.
TEST_F(EffectCallbacks, TheGuardCleansUpWhenCreatingThrows) {
  tovrane::VolumeLevels().sound = 7000;
  tovrane::VolumeLevels().voice = 6000;
  tovrane::core::effect_table_state().view_changed[0] = 1;
  tovrane::core::effect_table_state().view_changed[1] = 1;
  EXPECT_THROW(
      {
        const ui::effect_volume_guard_t guard(0.0);
        EXPECT_EQ(tovrane::VolumeLevels().sound, 0);
        throw std::runtime_error("creation failed");
      },
      std::runtime_error);
  ASSERT_EQ(runtime.steps.size(), 1u);
  EXPECT_EQ(runtime.steps[0].seconds, 0.0);
  EXPECT_EQ(runtime.steps[0].sound_level, 0);
  EXPECT_EQ(tovrane::core::effect_table_state().view_changed[1], 0);
  EXPECT_EQ(tovrane::VolumeLevels().sound, 7000);
  EXPECT_EQ(tovrane::VolumeLevels().voice, 6000);
}

// Effect 120's maker, which fails.
tovrane::CEffect* FailingMaker(const tovrane::EffectRequest&, const tovrane::efEffect::FactoryArgs&) {
  // Throws before anything is made, so the play fails in the middle of creating.
  throw std::runtime_error("no memory for the effect");
}

TEST_F(EffectCallbacks, AMutedPlayWhoseCreationThrowsStillStepsClearsAndRestores) {
  constexpr const char* maker = "efEffect::CFireBreath2";  // effect 120's
  // The maker registered until now, or null if there was none, so that it can be put back after
  // the test.
  const tovrane::efEffect::EffectMaker kept =
      tovrane::efEffect::HasEffectMaker(maker) ? tovrane::efEffect::FindEffectMaker(maker) : nullptr;
  tovrane::efEffect::RegisterEffectMaker(maker, FailingMaker);
  tovrane::VolumeLevels().sound = 9000;
  tovrane::VolumeLevels().voice = 8000;
  tovrane::core::effect_table_state().view_changed[0] = 1;
  ui::play_payload_t payload;
  payload.targets = {{{1.0f, 0.0f, 1.0f}, 2.0f}};
  payload.effect = 120;
  const ui::callback_ptr play = ui::make_play_callback(Facade(), std::move(payload), ui::play_routine_t::scale_1,
                                                       ui::play_sound_t::muted);
  // Invoked directly and not through root, so the exception comes straight back to the test.
  EXPECT_THROW(play->invoke(), std::runtime_error);
  // Put back before the first ASSERT, which would leave the test on failure and let the failing
  // maker stay for later tests.
  tovrane::efEffect::RegisterEffectMaker(maker, kept);
  ASSERT_EQ(runtime.steps.size(), 1u);
  EXPECT_EQ(runtime.steps[0].seconds, 0.0);
  EXPECT_EQ(runtime.steps[0].sound_level, 0);
  EXPECT_EQ(tovrane::core::effect_table_state().view_changed[0], 0);
  // The joining flag must not stay raised when creating fails, or unrelated effects would be put
  // into group 2.
  EXPECT_EQ(tovrane::core::effect_table_state().join_group_2, 0);
  EXPECT_EQ(tovrane::VolumeLevels().sound, 9000);
  EXPECT_EQ(tovrane::VolumeLevels().voice, 8000);
}

// Only the second byte is set here. The clean-up looks at the first, finds it clear and touches
// neither; the fixture's TearDown resets the table state afterwards.
TEST_F(EffectCallbacks, TheFlagPairStaysWhenItsFirstByteIsClear) {
  tovrane::core::effect_table_state().view_changed[1] = 1;
  ui::effect_step_restore();
  EXPECT_EQ(tovrane::core::effect_table_state().view_changed[1], 1);
}

// The flash is shown once per target, so three equal targets add three holders. Effect 65538 gives
// no request, and neither of the two plain plays asks the runtime for a step.
TEST_F(EffectCallbacks, ThreeFlashTargetsFlashThreeTimesAndFlyingVisualsShowNothing) {
  ui::implement_t& owner = Facade();
  const std::size_t before = Flashes();
  ui::play_payload_t payload;
  payload.targets.assign(3, {{0.0f, 0.0f, 0.0f}, 1.0f});
  payload.effect = 65536;
  payload.core = owner.core;
  Run(ui::make_play_callback(owner, std::move(payload), ui::play_routine_t::own_scale, ui::play_sound_t::plain));
  EXPECT_EQ(Flashes(), before + 3);
  ui::play_payload_t flying;
  flying.targets.assign(2, {{0.0f, 0.0f, 0.0f}, 1.0f});
  flying.effect = 65538;
  Run(ui::make_play_callback(owner, std::move(flying), ui::play_routine_t::scale_1, ui::play_sound_t::plain));
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(runtime.steps.empty());
}

}  // namespace
