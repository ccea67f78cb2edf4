// The factory's dispatch with recording makers: the placeholder for ids out of range, the
// placeholder ids and missing makers; the returned set; the start clock; the target of
// CreateEffectAt; the create-in-group-2 switch; the sounds after the maker; the maker look-up
// by name and its one log line per missing name.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect/classes/specials/popup.h"
#include "effect/factory/factory_fixture.h"
#include "effect/lightning/thunder_ball.h"
#include "platform/kernel/debug_output.h"

namespace {
using tovrane::CreateEffectById;

// Counts matches that do not overlap, by searching again from the end of the last one. The wanted
// text must not be empty: it would be found at the same place for ever.
std::size_t Count(const std::u16string& text, const std::u16string& what) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::u16string::npos; at += what.size()) ++count;
  return count;
}

TEST_F(FactoryTest, OutOfRangeAndPlaceholderIdsShowSmokeAtThePositionAndReturnNull) {
  platform::test::DebugOutputCapture log;
  for (const int id : {0, -5, 734, 106, 108, 109, std::numeric_limits<int>::min()}) {
    // The table is emptied for each id, otherwise the placeholders of earlier ids would add up and
    // the count of one would fail.
    tovrane::efEffect::test::ResetEffectTable();
    EXPECT_EQ(CreateEffectById(Request(id)), nullptr) << id;
    const auto smoke = Placeholders();
    ASSERT_EQ(smoke.size(), 1u) << id;
    EXPECT_EQ(smoke[0]->position, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_NE(smoke[0]->flags & tovrane::EffectRegistered, 0u);  // the table owns it
  }
  // These ids are no fault: nothing is logged.
  EXPECT_EQ(Count(log.Text(), u"has no maker"), 0u);
}

TEST_F(FactoryTest, AnEntryWithoutMakerShowsThePlaceholderLogsOncePerIdAndPlaysNoSound) {
  platform::test::DebugOutputCapture log;
  // Id 35 is asked for twice and id 7 once. That makes three placeholders but only one log line
  // per id, so the placeholder is shown each time and only the log is held back.
  EXPECT_EQ(CreateEffectById(Request(35)), nullptr);
  EXPECT_EQ(CreateEffectById(Request(35)), nullptr);
  EXPECT_EQ(CreateEffectById(Request(7)), nullptr);  // a composition nobody registered
  EXPECT_EQ(Placeholders().size(), 3u);
  // Id 35 has sounds when its maker exists, as the test of the sounds' order shows. Without the
  // maker not even those are played.
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(Count(log.Text(), u"CreateEffectById: id 35 has no maker"), 1u);
  EXPECT_EQ(Count(log.Text(), u"CreateEffectById: id 7 has no maker"), 1u);
}

TEST_F(FactoryTest, FindEffectMakerAnswersTheRegisteredMakerAndLogsAMissingNameOnce) {
  platform::test::DebugOutputCapture log;
  Record({"efEffect::SpawnWhiteGlow"});
  EXPECT_NE(tovrane::efEffect::FindEffectMaker("efEffect::SpawnWhiteGlow"), nullptr);
  // Asked twice on purpose: both answers are null, but the log below holds a single line.
  EXPECT_EQ(tovrane::efEffect::FindEffectMaker("efEffect::MakeSmoke_3"), nullptr);
  EXPECT_EQ(tovrane::efEffect::FindEffectMaker("efEffect::MakeSmoke_3"), nullptr);
  EXPECT_EQ(Count(log.Text(), u"FindEffectMaker: no maker named efEffect::MakeSmoke_3"), 1u);
  EXPECT_EQ(Count(log.Text(), u"SpawnWhiteGlow"), 0u);
  EXPECT_TRUE(Placeholders().empty());  // a caller by name makes nothing
}

TEST_F(FactoryTest, OnlyTheReturnedSetHandsBackWhatASharedRecipeMade) {
  Record({"efEffect::MakeFireStorm_210"});
  // Both ids run the same recipe as 210, and their effects are made, as the count of three below
  // shows. Only the caller gets null, so nobody outside the set is handed a pointer.
  for (const int id : {244, 375}) EXPECT_EQ(CreateEffectById(Request(id)), nullptr) << id;
  tovrane::CEffect* storm = CreateEffectById(Request(210));
  ASSERT_EQ(calls.size(), 3u);
  // The calls are in the order of the requests, 244, 375 and 210, so the returned storm is the
  // third.
  EXPECT_EQ(storm, calls[2].made);
  // The whole request reaches the recipe.
  EXPECT_EQ(calls[0].request.id, 244);
  EXPECT_EQ(calls[1].request.id, 375);
  EXPECT_TRUE(Placeholders().empty());
}

TEST_F(FactoryTest, FireBallsTakeTheRequestsStartClockAndComeBackUnregistered) {
  Record({"efEffect::CFireBall"});
  // The balls stay out of the table, and each is deleted in the loop.
  register_made = false;
  for (const double start : {-0.5, 0.0}) {
    // Two starts times four ids give eight calls, which are not cleared between passes. Calls 0
    // and 1 below are therefore ids 110 and 111 of the first pass.
    for (int id = 110; id <= 113; ++id) {
      tovrane::EffectRequest request = Request(id);
      request.start = start;
      request.SetValue(1.25f);
      request.param = {0.5f, 0.0f, 0.0f};
      tovrane::CEffect* ball = CreateEffectById(request);
      ASSERT_NE(ball, nullptr) << id;
      EXPECT_EQ(ball->clock, start);
      EXPECT_EQ(ball->flags & tovrane::EffectRegistered, 0u);
      EXPECT_EQ(calls.back().args.numbers[0], 1.25f);  // value, then param x
      EXPECT_EQ(calls.back().args.numbers[1], 0.5f);
      // The recorded call still points to the deleted ball, so the checks after the loop read only
      // the arguments kept by value.
      delete ball;
    }
  }
  EXPECT_EQ(calls[0].args.colours[0], 0xc8c85032u);
  EXPECT_EQ(calls[1].args.colours[0], 0xc86464c8u);
  // An id outside the start set starts at its own clock.
  Record({"efEffect::MakeParticles_12"});
  register_made = true;
  tovrane::EffectRequest late = Request(12);
  late.start = -0.5;
  CreateEffectById(late);
  EXPECT_EQ(calls.back().args.start, 0.0);
}

TEST_F(FactoryTest, CreateEffectAtFillsTheRequest) {
  Record({"efEffect::MakeParticles_12"});
  // A null target is allowed and reaches the maker as the origin. The start and the value, which
  // this call cannot set, are both 0.
  tovrane::CreateEffectAt(12, {1.0f, 2.0f, 3.0f}, 2.5f, nullptr);
  const D3DXVECTOR3 target(4.0f, 5.0f, 6.0f);
  tovrane::CreateEffectAt(12, {1.0f, 2.0f, 3.0f}, 2.5f, &target);
  // The shorter form takes neither scale nor target: the scale arrives as 1, and the position
  // reaches both the request and the maker's arguments.
  tovrane::CreateEffectAtScale1(12, {7.0f, 8.0f, 9.0f});
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].request.target, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(calls[0].request.scale, 2.5f);
  EXPECT_EQ(calls[0].request.start, 0.0);
  EXPECT_EQ(calls[0].request.value, 0u);
  EXPECT_EQ(calls[1].request.target, target);
  EXPECT_EQ(calls[2].request.position, D3DXVECTOR3(7.0f, 8.0f, 9.0f));
  EXPECT_EQ(calls[2].request.scale, 1.0f);
  EXPECT_EQ(calls[2].args.position, D3DXVECTOR3(7.0f, 8.0f, 9.0f));
}

TEST_F(FactoryTest, SoundsFollowTheMakerInTheirOrder) {
  Record({"efEffect::MakeParticles_35", "efEffect::MakeBatPoison_94"});
  CreateEffectById(Request(35));
  CreateEffectById(Request(94));
  // 94's "ef098" follows 35's within the cool-down and stays quiet.
  ASSERT_EQ(events.size(), 10u);
  EXPECT_EQ(events[0], "make efEffect::MakeParticles_35");
  EXPECT_NE(events[1].find("ef073"), std::string::npos);
  EXPECT_NE(events[2].find("ef810"), std::string::npos);
  EXPECT_NE(events[3].find("ef098"), std::string::npos);
  EXPECT_EQ(events[4], "make efEffect::MakeBatPoison_94");
  EXPECT_NE(events[5].find("ef077c"), std::string::npos);
  EXPECT_NE(events[8].find("ef064"), std::string::npos);
  EXPECT_NE(events[9].find("ef103"), std::string::npos);
}

TEST_F(FactoryTest, SizesAreScaledWithTheirFloors) {
  Record({"efEffect::CExplode", "efEffect::CSkill"});
  tovrane::EffectRequest request = Request(1);
  request.scale = 2.0f;
  CreateEffectById(request);  // 0.3 x 2 is below the floor 1.3
  // Ten times 0.3 is 3, above the floor, so the scaled size is used.
  request.scale = 10.0f;
  CreateEffectById(request);
  request.id = 511;
  // For id 511 the size is the scale itself with a floor of 3: 2 is raised to 3, and 4.5 passes
  // unchanged.
  request.scale = 2.0f;
  CreateEffectById(request);
  request.scale = 4.5f;
  CreateEffectById(request);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_FLOAT_EQ(calls[0].args.sizes[0], 1.3f);
  EXPECT_FLOAT_EQ(calls[1].args.sizes[0], 3.0f);
  EXPECT_FLOAT_EQ(calls[2].args.sizes[0], 3.0f);
  EXPECT_FLOAT_EQ(calls[3].args.sizes[0], 4.5f);
}

TEST_F(FactoryTest, UnderTheCallersGroupTwoSwitchEveryMadeEffectJoinsGroupTwo) {
  Record({"efEffect::MakeParticles_12", "efEffect::CHealing"});
  // The caller sets the switch before the factory runs, and the effects made meanwhile take mask 2
  // in place of their own group.
  tovrane::core::effect_table_state().join_group_2 = 1;
  CreateEffectById(Request(12));
  CreateEffectById(Request(21));
  for (const MakerCall& call : calls) EXPECT_EQ(call.made->group_mask, 2u) << call.name;
}

TEST_F(FactoryTest, ComboIdsBuildTheirPiecesInGroupTwoAndLeaveTheSwitchCleared) {
  Record({"efEffect::CCombo", "efEffect::CCutIn"});
  for (const int id : {178, 179, 331, 674}) {
    // Both states of the caller's switch are tried, since these ids set it themselves and clear it
    // afterwards. It ends at 0 even if the caller had set it, so a caller that wants group 2 for
    // later effects must set it again.
    for (const bool caller_set : {false, true}) {
      calls.clear();
      tovrane::core::effect_table_state().join_group_2 = caller_set ? 1 : 0;
      CreateEffectById(Request(id));
      ASSERT_EQ(calls.size(), 1u) << id;
      // The first check reads the switch as it was during the make, the second the mask the piece
      // ended up with.
      EXPECT_TRUE(calls[0].in_group_2) << id;
      EXPECT_EQ(calls[0].made->group_mask, 2u) << id;
      EXPECT_EQ(tovrane::core::effect_table_state().join_group_2, 0) << id;
    }
  }
}

TEST_F(FactoryTest, TheVariantEnchantmentJoinsGroupOneAfterItsPiecesInGroupTwo) {
  Record({"efEffect::CCombo", "efEffect::CUpper", "efEffect::CEffectEnchant"});
  register_made = false;
  // The switch is set beforehand to show that the enchantment still lands in group 1: it is made
  // last, after the switch has been cleared for it.
  tovrane::core::effect_table_state().join_group_2 = 1;
  tovrane::EffectRequest request = Request(675);
  request.variant = 5;
  request.scale = 3.0f;
  tovrane::CEffect* enchant = CreateEffectById(request);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].name, "efEffect::CCombo");
  EXPECT_EQ(calls[0].made->group_mask, 2u);
  // The base colour is the one the column gets, 0xc8643296. Halving its alpha turns 0xc8 (200)
  // into 0x64 (100).
  EXPECT_EQ(calls[0].args.colours[0], 0x64643296u);  // alpha halved
  // Red, green and blue are two fifths of the first colour's: 100, 50 and 150 become 40, 20 and
  // 60.
  EXPECT_EQ(calls[0].args.colours[1], 0x7828143cu);
  EXPECT_EQ(calls[1].made->group_mask, 2u);
  EXPECT_EQ(calls[1].args.colours[0], 0xc8643296u);
  EXPECT_FLOAT_EQ(calls[1].args.numbers[0], 1.0f);  // scale / 3
  EXPECT_EQ(calls[2].made, enchant);
  EXPECT_EQ(enchant->group_mask, 1u);
  EXPECT_EQ(tovrane::core::effect_table_state().join_group_2, 0);
  // The returned enchantment is the third call, so this loop deletes it along with the two pieces.
  for (const MakerCall& call : calls) delete call.made;
}

TEST_F(FactoryTest, ACompositionMissingAPieceShowsThePlaceholder) {
  // The third piece of id 675, the enchantment, is left without a maker. No call is recorded even
  // for the two that exist, so a composition is made whole or not at all and leaves no stray
  // pieces behind.
  Record({"efEffect::CCombo", "efEffect::CUpper"});
  EXPECT_EQ(CreateEffectById(Request(675)), nullptr);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Placeholders().size(), 1u);
}

TEST_F(FactoryTest, PopUpsComeFromTheFactoryWithTheirKindsAndEmphasis) {
  tovrane::EffectRequest request = Request(708);
  request.SetValue(std::int32_t{1234});
  EXPECT_EQ(CreateEffectById(request), nullptr);
  // The same request is used again, so the value 1234 carries over to id 709.
  request.id = 709;
  // Negative zero equals 0 in a float comparison, but its sign bit is set. The pop-up is
  // emphasised because the bits are tested, not the number.
  request.extra = -0.0f;  // its bits are not all zero
  CreateEffectById(request);
  request.id = 712;
  request.extra = 0.0f;
  request.SetValue(std::int32_t{-7});
  CreateEffectById(request);
  request.id = 705;
  CreateEffectById(request);
  std::vector<tovrane::efEffect::CPopup*> popups;
  for (tovrane::CEffect* effect : tovrane::EffectTable::Instance().entries) {
    // The pop-ups are gathered in table order, which the checks below take to be the order of
    // creation.
    if (auto* popup = dynamic_cast<tovrane::efEffect::CPopup*>(effect)) popups.push_back(popup);
  }
  ASSERT_EQ(popups.size(), 4u);
  EXPECT_EQ(popups[0]->kind, 0);
  EXPECT_EQ(popups[0]->digit_count, 4u);
  // The digits are stored from the units upwards, so 1234 begins with 4.
  EXPECT_EQ(popups[0]->digits[0], 4);
  EXPECT_FALSE(popups[0]->emphasised);
  EXPECT_EQ(popups[1]->kind, 1);
  EXPECT_TRUE(popups[1]->emphasised);
  EXPECT_EQ(popups[2]->kind, 4);
  // The sign is dropped: -7 is shown by the digit 7, and the kind comes from the id.
  EXPECT_EQ(popups[2]->digits[0], 7);
  EXPECT_EQ(popups[3]->kind, tovrane::efEffect::PopupLevelUpLabel);
  EXPECT_EQ(popups[3]->position, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
}

TEST_F(FactoryTest, TheThunderBallTakesItsConstantsAndPlaysItsSounds) {
  tovrane::EffectRequest request = Request(36);
  request.scale = 2.0f;
  EXPECT_EQ(CreateEffectById(request), nullptr);
  tovrane::CThunderBall* ball = nullptr;
  for (tovrane::CEffect* effect : tovrane::EffectTable::Instance().entries) {
    // This class is made without a recording maker, so the ball has to be found in the effect
    // table by its type.
    if (auto* found = dynamic_cast<tovrane::CThunderBall*>(effect)) ball = found;
  }
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->variant, 1);
  EXPECT_DOUBLE_EQ(ball->life, 0.5);
  EXPECT_FLOAT_EQ(ball->width_factor, 0.7f);
  EXPECT_FLOAT_EQ(ball->radius, 8.5f);
  EXPECT_EQ(ball->centre, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
  // No recording maker ran, so there is no "make" entry and the two events are the sounds alone.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NE(events[0].find("ef153"), std::string::npos);
  EXPECT_NE(events[1].find("ef098"), std::string::npos);
}

}  // namespace

namespace {

TEST(SaturatingCount, TruncatesAndSaturatesWithNoNumberAsZero) {
  using tovrane::SaturatingCount;
  // The fraction is cut, not rounded: 3.7 gives 3 and 0.9 gives 0.
  EXPECT_EQ(SaturatingCount(3.7f), 3);
  EXPECT_EQ(SaturatingCount(0.9f), 0);
  // Negative input and NaN both end at 0, so a caller can use the result as a loop count without
  // checking for either.
  EXPECT_EQ(SaturatingCount(-2.5f), 0);
  EXPECT_EQ(SaturatingCount(std::numeric_limits<float>::quiet_NaN()), 0);
  // Converting a float beyond the range of int32 is undefined in C++, so the value has to be
  // bounded before the cast. 1e30 and infinity both give 2147483647.
  EXPECT_EQ(SaturatingCount(1e30f), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(SaturatingCount(std::numeric_limits<float>::infinity()), std::numeric_limits<std::int32_t>::max());
}

}  // namespace
