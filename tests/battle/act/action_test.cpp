// The action order's record: its presets, the skill's flag masks, the focus taken from the player
// with the rule that stops the camera following, and the staging records.
#include "battle/act/action.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/unit/unit_fixture.h"

namespace {

namespace act = tovrane::battle::act;
using tovrane::gameid::UNIT_ID;
using unit_test::FldRecord;
using unit_test::kPlainUnit;

// These presets are what a builder sees when an order sets nothing, so changing one changes each
// order that relies on it.
TEST(ActActionRecord, APlainRecordHasItsPresets) {
  const act::action_t action;
  EXPECT_EQ(action.focus_unit, UNIT_ID{0});
  EXPECT_EQ(action.focus_area, act::unset_area);
  // The pointer leads into the record itself, so it is compared with the address inside this very
  // object.
  EXPECT_EQ(action.focus_area_ref, &action.focus_area);
  EXPECT_TRUE(action.camera_follow);
  EXPECT_EQ(action.direction, 8);
  EXPECT_EQ(action.target_area, act::unset_area);
  EXPECT_EQ(action.extra_hold, 0.0);
  EXPECT_TRUE(action.subjects.empty() && action.suborders.empty());
  EXPECT_EQ(action.approach_record, nullptr);
}

// One row of the flag table: the byte and bit in the skill record, and the getter that should read
// them. The member pointer lets one test body serve all the getters.
struct skill_flag_case_t {
  const char* name;
  std::size_t offset;
  std::uint8_t mask;
  bool (act::action_t::*flag)() const;
};

class ActSkillFlags : public ::testing::TestWithParam<skill_flag_case_t> {};

// Three states of the byte are tried: zero, all bits but the flag's own, and the flag's own bit
// alone. The middle one catches a getter that reads a neighbouring bit or tests the whole byte for
// non-zero.
TEST_P(ActSkillFlags, EachFlagReadsItsOwnBit) {
  act::action_t action;
  EXPECT_FALSE((action.*GetParam().flag)());
  // For mask 0x10 the byte becomes 0xEF. The cast is needed because ~ works on int and would give
  // a value too wide for the byte.
  action.skill.bytes[GetParam().offset] = static_cast<std::uint8_t>(~GetParam().mask);
  EXPECT_FALSE((action.*GetParam().flag)());
  action.skill.bytes[GetParam().offset] = GetParam().mask;
  EXPECT_TRUE((action.*GetParam().flag)());
}

// Several flags share a byte, as the four at 0x55 with masks 0x01, 0x02, 0x04 and 0x08 do, so both
// offset and mask matter. The names become test name suffixes and must stay unique and free of
// spaces or punctuation. A new getter needs a row here to be covered.
INSTANTIATE_TEST_SUITE_P(
    Flags, ActSkillFlags,
    ::testing::Values(skill_flag_case_t{"KeepInput", 0x4D, 0x10, &act::action_t::keep_input},
                      skill_flag_case_t{"PreVoice", 0x50, 0x80, &act::action_t::pre_voice},
                      skill_flag_case_t{"PreEffectB", 0x51, 0x10, &act::action_t::pre_effect_b},
                      skill_flag_case_t{"PlayerCamera", 0x51, 0x04, &act::action_t::player_camera},
                      skill_flag_case_t{"OwnCamera", 0x52, 0x04, &act::action_t::own_camera},
                      skill_flag_case_t{"RadarClear", 0x52, 0x08, &act::action_t::radar_clear},
                      skill_flag_case_t{"PreEffectA", 0x54, 0x01, &act::action_t::pre_effect_a},
                      skill_flag_case_t{"Mode4", 0x54, 0x10, &act::action_t::mode_4},
                      skill_flag_case_t{"PreEffectB2", 0x55, 0x01, &act::action_t::pre_effect_b2},
                      skill_flag_case_t{"NoPreEffect", 0x55, 0x02, &act::action_t::no_pre_effect},
                      skill_flag_case_t{"PreEffectA2", 0x55, 0x04, &act::action_t::pre_effect_a2},
                      skill_flag_case_t{"TrackStride", 0x55, 0x08, &act::action_t::track_stride},
                      skill_flag_case_t{"FrameUser", 0x56, 0x02, &act::action_t::frame_user},
                      skill_flag_case_t{"EndCamera", 0x56, 0x04, &act::action_t::end_camera},
                      skill_flag_case_t{"NoPre", 0x56, 0x08, &act::action_t::no_pre},
                      skill_flag_case_t{"EndRegard", 0x57, 0x08, &act::action_t::end_regard},
                      skill_flag_case_t{"FrameAll", 0x57, 0x20, &act::action_t::frame_all}),
    [](const ::testing::TestParamInfo<skill_flag_case_t>& info) { return std::string(info.param.name); });

constexpr std::int32_t kCameraStays = 0x24000099;  // a condition that grants passive 29

// Supplies a player unit and the two small tables through which a condition gives it passive 29.
class ActActionPlayer : public unit_test::UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    // Both tables carry the same id at offset 0, which ties the passive to the condition; a change
    // to one id must be made in the other.
    WriteTable("btPassive", test_support::Fld1(48, {FldRecord(48).Set(0, kCameraStays).Set(12, 29)}));
    WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kCameraStays)}));
  }
  // A player standing at (3, 4), holding passive 29 when asked.
  std::shared_ptr<unit_test::TestUnit> Player(const bool camera_stays) {
    const auto player = Make(kPlainUnit, 1, {3, 4});
    // The lookup result is dereferenced unchecked, so this relies on the condition row that SetUp
    // wrote.
    if (camera_stays) player->add_condition(*tovrane::info::conditioninf_find(kCameraStays), 4);
    return player;
  }
};

TEST_F(ActActionPlayer, TheFocusStartsOnThePlayerOrOnNobody) {
  act::action_t action;
  const auto player = Player(false);
  // take_player gets a bare pointer, so the test keeps the shared pointer for as long as it
  // compares against the unit.
  action.take_player(player.get());
  EXPECT_EQ(action.focus_unit, static_cast<UNIT_ID>(player->id));
  EXPECT_EQ(action.focus_area, player->area());
  EXPECT_EQ(action.focus_area_ref, &action.focus_area);
  act::action_t alone;
  // A null player is a valid argument and leaves the focus at its presets.
  alone.take_player(nullptr);
  EXPECT_EQ(alone.focus_unit, UNIT_ID{0});
  EXPECT_EQ(alone.focus_area, act::unset_area);
}

// One row of the follow rule: the user's display bits, the two skill bytes that count, whether the
// player holds passive 29, and the expected camera_follow.
struct follow_case_t {
  const char* name;
  std::uint32_t user_display;
  std::uint8_t byte_52, byte_56;
  bool camera_stays;
  bool follows;
};

class ActCameraFollow : public ActActionPlayer, public ::testing::WithParamInterface<follow_case_t> {};

// The table shows three conditions: the player holds passive 29; the skill frames its user or ends
// on the camera (0x02 or 0x04 in byte 0x56); and the user's display is 0x01 or 0x200, or the skill
// has its own camera (0x04 in byte 0x52). If one fails, the camera goes on following.
TEST_P(ActCameraFollow, TheCameraStopsFollowingOnlyWhenAllThreeConditionsHold) {
  const follow_case_t& c = GetParam();
  act::action_t action;
  action.user.display = c.user_display;
  action.skill.bytes[0x52] = c.byte_52;
  action.skill.bytes[0x56] = c.byte_56;
  // The temporary player lives at least to the end of this statement, so the check below reads
  // only what the action has stored.
  action.take_player(Player(c.camera_stays).get());
  EXPECT_EQ(action.camera_follow, c.follows);
}

// The first three rows meet all the conditions in different ways. Each of the others breaks
// exactly one: "WithoutThePassive" is the first row minus the passive, "ActionDoesNotFrame" has
// display 0x100 and no own camera, and the last row sets neither 0x02 nor 0x04 in byte 0x56.
INSTANTIATE_TEST_SUITE_P(
    Rules, ActCameraFollow,
    ::testing::Values(follow_case_t{"PlayerFramesTheUser", 0x01, 0, 0x02, true, false},
                      follow_case_t{"LeaderEndsOnTheCamera", 0x200, 0, 0x04, true, false},
                      follow_case_t{"OwnCamera", 0x100, 0x04, 0x02, true, false},
                      follow_case_t{"WithoutThePassive", 0x01, 0, 0x02, false, true},
                      follow_case_t{"ActionDoesNotFrame", 0x100, 0, 0x06, true, true},
                      follow_case_t{"SkillNeitherFramesNorEnds", 0x01, 0x04, 0x08, true, true}),
    [](const ::testing::TestParamInfo<follow_case_t>& info) { return std::string(info.param.name); });

TEST_F(ActActionPlayer, WithoutAPlayerTheCameraKeepsFollowing) {
  act::action_t action;
  action.user.display = 0x01;
  // 0x06 sets both the framing and the end bit, so only the absent player, who can hold no
  // passive, keeps the camera following.
  action.skill.bytes[0x56] = 0x06;
  action.take_player(nullptr);
  EXPECT_TRUE(action.camera_follow);
}

TEST(ActStagingRecords, ADroppedThingsRecordKeepsItsHeldObjectAndWatchesTheOther) {
  auto held = std::make_shared<int>(1);
  // The local pointer is given away below, so this weak one is the way to recognise the object
  // afterwards.
  const std::weak_ptr<int> held_seen = held;
  const auto watched = std::make_shared<int>(2);
  act::discard_record_t record(UNIT_ID{4}, {2, 3}, 1, 1, watched, std::move(held));
  // The record has taken over the ownership, so the object lives as long as the record does.
  EXPECT_EQ(held, nullptr);
  EXPECT_EQ(record.held.get(), held_seen.lock().get());
  // wait_for is weak: the record does not keep the watched object alive, and lock() succeeds here
  // because the test still owns it.
  EXPECT_EQ(record.wait_for.lock(), watched);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(record.cell, (tovrane::horizontal_t<int>{2, 3}));
  EXPECT_EQ(record.kind, 0);
  EXPECT_TRUE(record.log_text.empty());
  EXPECT_EQ(act::discard_record_t().cell.x, act::unset_word);
  const act::approach_record_t approach;
  EXPECT_EQ(approach.reach, 1.0);
}

}  // namespace
