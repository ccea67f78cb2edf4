// The ally summons: the chosen valet replacing the allies, the switch of a special ally, and the
// random summon of owned valets on the floor state's summon stream.
#include "battle/logic/effect/classes/summon_effects.h"

#include <algorithm>

#include "../capture/capture_fixture.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/unit/valet_unit.h"
#include "data/config/bt_param.h"
#include "data/random/uniform_shuffle.h"
#include "data/state/tables/floor_summons.h"

namespace capture_test {
namespace {

// Exercises the three ally summons through before_compute on an open 12 x 12 floor. Each test sets
// up who is owned or already out, builds an effect with a skill row, and passes in the target
// list, which the effect rewrites to name the units that came. Outcomes are read from that list,
// from the units present in the system and from the log lines queued in the act order. summon_t
// takes its valet from request.subject_id, while the other two read the row's parameter words.
// Tests that involve chance save the floor's summon stream before the call and replay it on a
// generator of their own.
class SummonsTest : public CaptureTest {
 protected:
  // The texts are written first and invalidated last, so the next lookup reads this document.
  // Names sit under "1" and lines under "2"; 0x5D is key 93, 0xEE is 238 and 0xF3 is 243.
  void SetUp() override {
    CaptureTest::SetUp();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, std::vector<std::string>(12, std::string(12, '1'))));
    test_support::TaggedDocument text = test_support::TaggedDocument::Object();
    text.Key("1").OpenObject();
    for (const auto& [id, name] : std::vector<std::pair<int, const char*>>{
             {unit_test::kHero, "Hero"}, {unit_test::kAlly, "Aide"}, {kCaught, "Pet"}, {kSuccessor, "Heir"},
             {kGuest, "Guest"}}) {
      text.Key(std::to_string(id)).String(name);
    }
    text.Close();
    text.Key("2").OpenObject();
    for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
             {0x5D, "<unit> arrives."}, {0xEE, "<unit> goes back."}, {0xF3, "<unit> takes over."}, {241, "<unit> cannot come here."}}) {
      text.Key(std::to_string(id)).String(line);
    }
    text.Close();
    WriteLoose("data/btText.dat", text.Bytes());
    tovrane::invalidate_bt_text();
  }

  // The effect of `type` with the parameter block's first three words.
  template <class T>
  std::unique_ptr<T> Summon(std::int32_t type, std::int32_t a = 0, std::int32_t b = 0, std::int32_t c = 0) {
    // What the word at 0x20 means depends on the effect: s_summon_t reads a valet id, with 0 for
    // none and -1 for a draw from the list, and r_summon_t reads how many to bring. The row is
    // kept in rows_ because the effect outlives this call.
    rows_.push_back(SkillRow(0x13000021, type).Set(0x20, a).Set(0x24, b).Set(0x28, c).Row());
    return Effect<T>(rows_.back(), *user);
  }
  // The valet ids of the targets' units (0 for other units).
  std::vector<std::int32_t> TargetValets() const {
    std::vector<std::int32_t> ids;
    for (const auto& target : targets) {
      // The player's unit is no valet_unit_t, so the cast gives null and the entry shows as 0.
      const auto* valet = dynamic_cast<const unit::valet_unit_t*>(target->unit.get());
      ids.push_back(valet != nullptr ? valet->valet_id : 0);
    }
    return ids;
  }
  // Reads the state without drawing, so looking at it before and after an effect does not disturb
  // the count of draws.
  static std::uint32_t SummonStream() { return data::floor_stream_for_change(data::floor_stream::summon).state(); }

  logic::snapshot_list_t targets;
};

// The refusal still empties the targets, but the ally stays and one line tells the player why.
// That line is a show_log_t<5>, which AllLines does not return, so it is read from the sub-orders
// directly.
TEST_F(SummonsTest, AVariantFloorRefusesTheChosenValetAndKeepsTheAllies) {
  data::test::set_game_mode_state({0, 0, 0, 1, 0, 1});
  targets.push_back(Snap(player));
  request.subject_id = kCaught;
  EXPECT_FALSE(Summon<logic::summon_t>(12)->before_compute(targets));
  EXPECT_TRUE(targets.empty());
  EXPECT_TRUE(system.units.contains(ally->id));
  EXPECT_EQ(AllLines(), (std::vector<std::string>{}));
  ASSERT_EQ(act_order.suborders.size(), 1u);
  const auto* line = dynamic_cast<const act::show_log_t<5>*>(act_order.suborders[0].get());
  ASSERT_NE(line, nullptr);
  const tovrane::u8string_t u8 = tovrane::wstring_to_u8string(line->text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(u8.c_str())), "[ff8000]Pet[] cannot come here.");
}

// The player passed in as target is dropped, and the focus area moves to the newcomer. The
// farewell is queued before the arrival.
TEST_F(SummonsTest, TheChosenValetReplacesTheAlliesAndBecomesTheOnlyTarget) {
  targets.push_back(Snap(player));
  request.subject_id = kCaught;
  EXPECT_TRUE(Summon<logic::summon_t>(12)->before_compute(targets));
  EXPECT_FALSE(system.units.contains(ally->id));
  EXPECT_EQ(TargetValets(), (std::vector<std::int32_t>{kCaught}));
  EXPECT_EQ(act_order.focus_area, targets[0]->unit->area());
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"3:[80ffff]Aide[] goes back.", "3:[80ffff]Pet[] arrives."}));
}

// The passive 0x83 keeps this ally in place while the ordinary one is sent back. It gets no line
// and does not join the targets.
TEST_F(SummonsTest, AnAllyKeptOutOfThePartyStaysWhenTheChosenValetComes) {
  auto kept = MakeAlly(2, kSuccessor, {4, 5});
  kept->conditions_for_change().insert(info::passive{0x83}, {0x24000077, 0, nullptr, nullptr, 3.0});
  // The condition is inserted behind the unit's back, so cached values are dropped to make it
  // count.
  kept->drop_caches();
  targets.push_back(Snap(player));
  request.subject_id = kCaught;
  EXPECT_TRUE(Summon<logic::summon_t>(12)->before_compute(targets));
  EXPECT_FALSE(system.units.contains(ally->id));
  EXPECT_TRUE(system.units.contains(kept->id));
  EXPECT_EQ(TargetValets(), (std::vector<std::int32_t>{kCaught}));
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"3:[80ffff]Aide[] goes back.", "3:[80ffff]Pet[] arrives."}));
}

// Of the four listed ids just kCaught qualifies, yet the stream still moves one step for the draw.
TEST_F(SummonsTest, TheSwitchDrawsAnOwnedValetOffTheFloorFromTheDeliverableList) {
  test_support::TaggedDocument param = test_support::TaggedDocument::Object();
  // Stage 0: a valet nobody owns, the ally already out, an id without a unit record, an owned valet.
  param.Key("93").OpenObject().Key("deliverable").OpenArray().OpenObject();
  param.Key("4").Signed(kSuccessor).Key("5").Signed(unit_test::kAlly).Key("6").Signed(999).Key("7").Signed(kCaught);
  param.Close().Close().Close();
  WriteLoose("data/btParam.dat", param.Bytes());
  // Discards parameters loaded earlier so that the file just written is read; the unload at the
  // end keeps this list from reaching later tests.
  tovrane::btparam_unload();
  data::add_valet(kCaught, 5);
  // The ally is made an owned valet as well, so what rules it out is that it is already on the
  // floor, not a lack of ownership.
  data::add_valet(unit_test::kAlly, 5);
  const std::uint32_t stream = SummonStream();
  // The -1 sends the switch to the deliverable list, and the 93 in the skill's id matches the key
  // the list was written under.
  rows_.push_back(SkillRow(93 | 0x800000, 75).Set(0x20, -1).Row());
  EXPECT_TRUE(Effect<logic::s_summon_t>(rows_.back(), *user)->before_compute(targets));
  EXPECT_EQ(TargetValets(), (std::vector<std::int32_t>{kCaught}));
  EXPECT_FALSE(system.units.contains(ally->id));
  tovrane::Xorshift::xorshift_t<32> expected(stream);
  expected.next();
  EXPECT_EQ(SummonStream(), expected.state());
  tovrane::btparam_unload();
}

// No choice (0), -1 and an id without a unit record all fail before any ally is sent away. Unlike
// the variant floor, no line is queued. The player is pushed anew each round because the call
// before emptied the list.
TEST_F(SummonsTest, AValetThatCannotJoinLeavesTheAlliesInPlace) {
  for (const std::int32_t chosen : {0, -1, 999}) {
    targets.push_back(Snap(player));
    request.subject_id = chosen;
    EXPECT_FALSE(Summon<logic::summon_t>(12)->before_compute(targets)) << chosen;
    EXPECT_TRUE(targets.empty());
    EXPECT_TRUE(system.units.contains(ally->id)) << chosen;
    EXPECT_TRUE(act_order.suborders.empty()) << chosen;
  }
}

// A guest takes two uses. The first sends it back and answers true with no targets, so true does
// not mean a valet has come; the second brings kCaught.
TEST_F(SummonsTest, TheSwitchSendsAGuestAwayThenSummonsOnTheNextUse) {
  // The fixture's own ally is removed first, which leaves the guest as the ally the switch finds.
  system.allies.clear();
  system.units.erase(ally->id);
  auto guest = MakeAlly(1, kGuest);
  targets.push_back(Snap(player));
  EXPECT_TRUE(Summon<logic::s_summon_t>(75, kCaught)->before_compute(targets));
  EXPECT_TRUE(targets.empty());
  EXPECT_FALSE(system.units.contains(guest->id));
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"3:[80ffff]Guest[] goes back."}));

  act_order.suborders.clear();
  EXPECT_TRUE(Summon<logic::s_summon_t>(75, kCaught)->before_compute(targets));
  EXPECT_EQ(TargetValets(), (std::vector<std::int32_t>{kCaught}));
  EXPECT_EQ(act_order.focus_area, targets[0]->unit->area());
}

// Failure clears the caller's targets too, but the ally is not sent away.
TEST_F(SummonsTest, TheSwitchWithoutAValetAnswersFalseWithTheTargetsEmptied) {
  targets.push_back(Snap(player));
  EXPECT_FALSE(Summon<logic::s_summon_t>(75, 0)->before_compute(targets));
  EXPECT_TRUE(targets.empty());
  EXPECT_TRUE(system.units.contains(ally->id));
}

// An ordinary ally is swapped within a single use, and one line stands in for the farewell and
// arrival that summon_t queues.
TEST_F(SummonsTest, TheSwitchReplacesAnOrdinaryAllyQuietly) {
  EXPECT_TRUE(Summon<logic::s_summon_t>(75, kCaught)->before_compute(targets));
  EXPECT_FALSE(system.units.contains(ally->id));
  EXPECT_EQ(TargetValets(), (std::vector<std::int32_t>{kCaught}));
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"3:[80ffff]Aide[] takes over."}));  // named by the ally replaced
}

// An owned valet is available, so it is the count of 0 that brings nobody. The answer is false,
// but the floor is marked as done and the stream moves one step all the same.
TEST_F(SummonsTest, ARandomSummonOfNoneStillMarksTheFloorAndMovesTheStream) {
  data::add_valet(kCaught, 5);
  const std::uint32_t stream = SummonStream();
  EXPECT_FALSE(Summon<logic::r_summon_t>(71, 0)->before_compute(targets));
  EXPECT_TRUE(data::random_summon_done(data::floor_state(data::battle_state())));
  tovrane::Xorshift::xorshift_t<32> expected(stream);
  expected.next();
  EXPECT_EQ(SummonStream(), expected.state());
  EXPECT_TRUE(targets.empty());
}

// Three are asked for and two are eligible, so two come. The existing target (0) and the ally both
// stay, unlike with the other summons.
TEST_F(SummonsTest, ARandomSummonBringsTheEligibleValetsLastShuffledFirst) {
  for (const std::int32_t id : {std::int32_t{kCaught}, std::int32_t{kSuccessor}, std::int32_t{kGuest}, std::int32_t{unit_test::kAlly}}) {
    data::add_valet(id, 5);
  }
  const std::uint32_t stream = SummonStream();
  targets.push_back(Snap(player));
  EXPECT_TRUE(Summon<logic::r_summon_t>(71, 3)->before_compute(targets));
  // Neither the guest nor the valet already out is a candidate.
  std::vector<std::int32_t> shuffled{kCaught, kSuccessor};
  // Repeats the shuffle from the saved state. The starting order, kCaught then kSuccessor, has to
  // match the effect's own candidate order, and the valets are then taken from the back of the
  // shuffled list.
  tovrane::Xorshift::xorshift_t<32> draws(stream);
  tovrane::Xorshift::uniform_shuffle(shuffled, draws);
  EXPECT_EQ(TargetValets(), (std::vector<std::int32_t>{0, shuffled[1], shuffled[0]}));
  EXPECT_TRUE(system.units.contains(ally->id));
}

}  // namespace
}  // namespace capture_test
