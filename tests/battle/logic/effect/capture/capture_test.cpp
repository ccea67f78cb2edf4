// Capture by the capture effect and the automatic capture: the lines of each judgement, the
// outcomes, the valet table, the captured-valets list and the valet revision.
#include "capture_fixture.h"

#include "battle/stratum/grid.h"
#include "data/progress/valet_levels.h"

namespace capture_test {
namespace {


// The limit of 1 would make this capture certain, so the refusal can only come from the 0.5 HP.
// Nothing may change: no line, no outcome, no valet, and the result stays at 2.
TEST_F(CaptureTest, ATargetBelowOneHpIsLeftAlone) {
  CaptureTable(1);
  auto target = Snap(Npc(unit_test::kEnemy, 0.5));
  act::subject_t subject = Subject(*target->unit_ptr);
  EXPECT_FALSE(Make<logic::capture_t>(11)->apply_to_target(subject, *target));
  EXPECT_TRUE(AllLines().empty());
  EXPECT_EQ(subject.result, 2);
  EXPECT_EQ(subject.capture, 0);
  EXPECT_FALSE(data::valet_exists(kCaught));
}

TEST_F(CaptureTest, AFirstAttemptWithALimitOfOneJoinsANewValet) {
  CaptureTable(1);
  auto enemy = Npc(unit_test::kEnemy, 50.0);
  auto target = Snap(enemy);
  act::subject_t subject = Subject(*enemy);
  // Noted before the capture, so that the test checks for a step of exactly one and not for an
  // absolute value.
  const std::uint32_t revision = system.valet_revision;
  EXPECT_TRUE(Make<logic::capture_t>(11)->apply_to_target(subject, *target));
  EXPECT_EQ(subject.capture, logic::capture_new_valet);
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"7:[ff8000]Ogre[] joins."}));
  EXPECT_TRUE(data::valet_exists(kCaught));
  EXPECT_EQ(Tries(kCaught), 0);  // the count ends with the join
  EXPECT_EQ(system.valet_revision, revision + 1);
  const auto& listed = data::global_object().captured_valets;
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].valet_id, kCaught);
  // The list stores the cell of the capturing player, not that of the captured enemy.
  EXPECT_EQ(listed[0].cell, tovrane::stratum::grid_index_xy(player->area().left, player->area().top));
}

// The outcome is the same as on a normal floor; only the line changes, from 0xB7 to 0xDC.
TEST_F(CaptureTest, AVariantFloorNamesTheJoinWithItsOwnLine) {
  CaptureTable(1);
  data::test::set_game_mode_state({0, 0, 0, 1, 0, 1});  // the variant flag
  auto target = Snap(Npc(unit_test::kEnemy, 50.0));
  act::subject_t subject = Subject(*target->unit_ptr);
  EXPECT_TRUE(Make<logic::capture_t>(11)->apply_to_target(subject, *target));
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"7:[ff8000]Ogre[] joins here."}));
}

TEST_F(CaptureTest, AnOwnedValetGivesOutcomeTwoWithoutLineListOrRevision) {
  CaptureTable(1);
  // The valet is in the table before the capture, which is what turns a new join into the owned
  // outcome. The effect still counts as successful, though it adds nothing.
  ASSERT_NE(data::add_valet(kCaught, 99).first, nullptr);
  auto target = Snap(Npc(unit_test::kEnemy, 50.0));
  act::subject_t subject = Subject(*target->unit_ptr);
  const std::uint32_t revision = system.valet_revision;
  EXPECT_TRUE(Make<logic::capture_t>(11)->apply_to_target(subject, *target));
  EXPECT_EQ(subject.capture, logic::capture_owned_valet);
  EXPECT_TRUE(AllLines().empty());
  EXPECT_TRUE(data::global_object().captured_valets.empty());
  EXPECT_EQ(system.valet_revision, revision);
  EXPECT_FALSE(subject.no_damage_motion);
}

TEST_F(CaptureTest, AnAlliedValetUnitIsTakenBackWithoutARoll) {
  // A limit of 100 and chances of 0 would make any roll fail, so success here shows that an allied
  // valet is not rolled for.
  CaptureTable(100);
  struct case_t {
    bool owned;
    std::vector<std::string> lines;
    bool no_reaction;
    std::size_t listed;
  };
  // An owned valet goes back: it is not listed again and shows no damage motion. One that is not
  // owned joins like a new valet and is listed once. The outcome code is the same for both.
  for (const case_t& c : {case_t{true, {"7:[80ffff]Aide[] goes back."}, true, 0},
                          case_t{false, {"7:[80ffff]Aide[] joins."}, false, 1}}) {
    act_order.suborders.clear();
    data::global_object().captured_valets.clear();
    // Removes the record left by the previous case, so that ownership depends only on the case's
    // own flag.
    data::valet_table_mut().erase(unit_test::kAlly);
    if (c.owned) data::add_valet(unit_test::kAlly, 99);
    auto target = Snap(ally);
    act::subject_t subject = Subject(*ally);
    EXPECT_TRUE(Make<logic::capture_t>(11)->apply_to_target(subject, *target)) << c.owned;
    EXPECT_EQ(subject.capture, logic::capture_ally_taken_back) << c.owned;
    EXPECT_EQ(AllLines(), c.lines);
    EXPECT_EQ(subject.no_damage_motion, c.no_reaction);
    EXPECT_EQ(data::global_object().captured_valets.size(), c.listed);
  }
}

TEST_F(CaptureTest, FailedRollsWriteTheirLinesByPinch) {
  // Chances of 0 make each roll fail, and two attempts stay far below the limit of 100.
  CaptureTable(100, 0.0f, 0.0f);
  struct case_t {
    double hp;
    std::vector<std::string> lines;
  };
  // At 10 HP the failure gives one line; at 90 HP a second line adds that the target is too
  // strong. Both belong to moment 4.
  for (const case_t& c : {case_t{10.0, {"4:[ff8000]Ogre[] slips away."}},
                          case_t{90.0, {"4:[ff8000]Ogre[] slips away.", "4:[ff8000]Ogre[] is too strong."}}}) {
    act_order.suborders.clear();
    auto target = Snap(Npc(unit_test::kEnemy, c.hp));
    act::subject_t subject = Subject(*target->unit_ptr);
    EXPECT_FALSE(Make<logic::capture_t>(11)->apply_to_target(subject, *target)) << c.hp;
    EXPECT_EQ(AllLines(), c.lines) << c.hp;
    EXPECT_EQ(subject.capture, 0);
  }
}

TEST_F(CaptureTest, AMissedTargetBecomesExcludedWithTheJudgementsLine) {
  CaptureTable(1);
  auto target = Snap(Npc(unit_test::kEnemy, 50.0));
  // The second argument is the hit result: 0 is a miss, which the effect turns into 1. The limit
  // of 1 would have made the capture succeed, so the miss alone prevents it.
  act::subject_t subject = Subject(*target->unit_ptr, 0);
  EXPECT_FALSE(Make<logic::capture_t>(11)->apply_to_target(subject, *target));
  EXPECT_EQ(subject.result, 1);
  // The judgement itself succeeded: the line of any other judgement.
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"4:[ff8000]Ogre[] slips away."}));
  // An all-zero mode forbids capture. The target is hit this time, yet the judgement stops at the
  // mode and writes that line alone.
  data::test::set_game_mode_state({});
  act_order.suborders.clear();
  auto other = Snap(Npc(unit_test::kEnemy, 50.0));
  act::subject_t hit = Subject(*other->unit_ptr);
  EXPECT_FALSE(Make<logic::capture_t>(11)->apply_to_target(hit, *other));
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"4:No capture here."}));
}

TEST_F(CaptureTest, TheCaptureClearsTheTargetsConditions) {
  CaptureTable(1);
  auto enemy = Npc(unit_test::kEnemy, 50.0);
  Hold(*enemy, effect_test::kTpGuard);
  auto target = Snap(enemy);
  act::subject_t subject = Subject(*enemy);
  // Asserted, because the conditions of a unit that was not captured would say nothing about the
  // clearing.
  ASSERT_TRUE(Make<logic::capture_t>(11)->apply_to_target(subject, *target));
  EXPECT_TRUE(enemy->copy_conditions().empty());
}

TEST_F(CaptureTest, TheAutomaticCaptureIsCertainOnlyForThePlayersAttackThatTookTheHpCap) {
  // All chances are 0, so the one capture below comes from the certain case and not from a roll.
  CaptureTable(100, 0.0f, 0.0f, 0.0f);
  struct case_t {
    bool attack;
    double dealt;
    std::int32_t result;
    bool taken;
  };
  // The first case meets every requirement: an attack, 100 dealt against 100 maximum HP, and
  // result 2. Each of the others breaks exactly one of them: no attack, 99.5 dealt, or result 3.
  for (const case_t& c : {case_t{true, 100.0, 2, true}, case_t{false, 100.0, 2, false},
                          case_t{true, 99.5, 2, false}, case_t{true, 100.0, 3, false}}) {
    act_order.suborders.clear();
    // An owned valet is skipped by the automatic capture, so the one taken in the first case has
    // to go, or the later cases would fail for the wrong reason.
    data::valet_table_mut().erase(kCaught);
    auto enemy = Npc(unit_test::kEnemy, 0.0);
    auto target = Snap(enemy);
    // Maximum HP and damage dealt are set on the snapshot, which is what the effect compares.
    target->max_hp = 100.0;
    target->dealt = c.dealt;
    act::subject_t subject = Subject(*enemy, c.result);
    rows_.push_back(*logic::internal_row(74));
    // Passed by address, so it must live as long as the effect; declared earlier in the same
    // scope, it is destroyed after it.
    const bool flag = c.attack;
    auto automatic = logic::make_auto_capture(act_order, *user, shared, request, rows_.back(), nullptr, &flag);
    EXPECT_EQ(automatic->apply_to_target(subject, *target), c.taken) << c.attack << " " << c.dealt << " " << c.result;
    EXPECT_EQ(subject.capture, c.taken ? logic::capture_automatic : 0);
    const std::vector<std::string> lines =
        c.taken ? std::vector<std::string>{"7:[ff8000]Ogre[] is taken."} : std::vector<std::string>{};
    EXPECT_EQ(AllLines(), lines);
  }
}

TEST_F(CaptureTest, TheAutomaticCaptureRollsItsChanceAndSkipsOwnedValets) {
  // An automatic chance of 1 always succeeds, so no attack flag is needed and null is passed for
  // it.
  CaptureTable(100, 0.0f, 0.0f, 1.0f);
  auto enemy = Npc(unit_test::kEnemy, 0.0);
  auto target = Snap(enemy);
  act::subject_t subject = Subject(*enemy);
  rows_.push_back(*logic::internal_row(74));
  auto automatic = logic::make_auto_capture(act_order, *user, shared, request, rows_.back(), nullptr, nullptr);
  const std::uint32_t revision = system.valet_revision;
  EXPECT_TRUE(automatic->apply_to_target(subject, *target));
  EXPECT_EQ(system.valet_revision, revision + 1);
  EXPECT_EQ(data::global_object().captured_valets.size(), 1u);
  act::subject_t again = Subject(*enemy);
  // The chance is still 1, so only the valet gained a moment ago can be the reason for the
  // refusal.
  EXPECT_FALSE(automatic->apply_to_target(again, *target));  // owned now
}

TEST_F(CaptureTest, TheAutomaticCaptureNeedsAFallenEnemyAndAPartyUser) {
  // With a chance of 1 each refusal below must come from a condition and not from a roll: a target
  // that still has 5 HP, a target with the bits 0x300, and a floor with the variant flag.
  CaptureTable(100, 0.0f, 0.0f, 1.0f);
  auto standing = Snap(Npc(unit_test::kEnemy, 5.0));
  act::subject_t subject = Subject(*standing->unit_ptr);
  rows_.push_back(*logic::internal_row(74));
  auto automatic = logic::make_auto_capture(act_order, *user, shared, request, rows_.back(), nullptr, nullptr);
  EXPECT_FALSE(automatic->apply_to_target(subject, *standing));
  auto boss = Snap(Npc(unit_test::kEnemy, 0.0, 0x300));
  EXPECT_FALSE(automatic->apply_to_target(subject, *boss));
  data::test::set_game_mode_state({0, 0, 0, 1, 0, 1});  // the variant flag
  auto fallen = Snap(Npc(unit_test::kEnemy, 0.0));
  EXPECT_FALSE(automatic->apply_to_target(subject, *fallen));
  EXPECT_FALSE(data::valet_exists(kCaught));
}

// The owned valet has 10 experience and a recorded best of 500. With bit 0x08 clear in the
// difficulty's byte 192 the capture leaves it at 10; with the bit set it rises to 500.
TEST_F(CaptureTest, AnOwnedValetCatchesUpWithItsBestExperienceOnlyWhenTheDifficultySaysSo) {
  CaptureTable(1);
  for (const std::uint8_t flags : {std::uint8_t{0x00}, std::uint8_t{0x08}}) {
    WriteTable("btDifficulty", test_support::Fld1(196, {FldRecord(196).Set(0, 0).Set<std::uint8_t>(192, flags)}));
    // Both the table and the current difficulty chosen from it are dropped; otherwise the second
    // pass would still run with the first pass's flags.
    tovrane::master_table<info::difficultyinf_t>().reset();
    info::reset_current_difficulty();
    // Starts each pass without the valet, so that the experience raised in one pass cannot carry
    // over into the next.
    data::valet_table_mut().erase(kCaught);
    data::valet_record_t* const record = data::add_valet(kCaught, 99).first;
    ASSERT_NE(record, nullptr);
    record->level.exp = 10;
    data::raise_unit_best_exp(kCaught, 500);
    auto target = Snap(Npc(unit_test::kEnemy, 50.0));
    act::subject_t subject = Subject(*target->unit_ptr);
    EXPECT_TRUE(Make<logic::capture_t>(11)->apply_to_target(subject, *target));
    EXPECT_EQ(data::valet_record(kCaught)->level.exp, flags != 0 ? 500 : 10) << int{flags};
  }
  // Drops the table loaded from this test's file, so that later tests do not find it still in
  // memory.
  tovrane::master_table<info::difficultyinf_t>().reset();
}

}  // namespace
}  // namespace capture_test
