// The usability memo: the class screen before the memo, one judge call per unit per memo, the
// group sweep with its counts, priors, direction set and player-first order, and the bodies the
// judges' runner is given.
#include "battle/logic/npc/usability_memo.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "battle/logic/support/logic_fixture.h"

namespace usability_memo_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using logic_test::SkillRow;

// What the judge answers per unit (2 when unlisted) and the calls it saw.
struct JudgeCall {
  const unit::unit_t* candidate;
  std::int32_t prior;
  std::int32_t user_facing;
};
std::map<const unit::unit_t*, std::int32_t> answers;
std::vector<JudgeCall> calls;

std::int32_t ScriptedJudge(unit::unit_t& user, unit::unit_t& candidate, const tovrane::info::skillinf_t&,
                           std::int32_t prior) {
  calls.push_back({&candidate, prior, user.dir});
  const auto found = answers.find(&candidate);
  return found != answers.end() ? found->second : 2;
}

class UsabilityMemoTest : public logic_test::LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    answers.clear();
    calls.clear();
  }
  void TearDown() override {
    logic::usability_runner() = {};
    LogicTest::TearDown();
  }
  // Bit 0 clear and bit 3 set: every unit but ordinary enemies.
  const SkillRow no_enemies = SkillRow(0x22000040, 3).Set<std::uint8_t>(72, 0x08);
  const SkillRow anyone = SkillRow(0x22000041, 3);
};

TEST_F(UsabilityMemoTest, TheClassScreenComesBeforeTheMemo) {
  auto user = Unit(0x200);
  auto foe = Unit(0x100);
  logic::verdict_cache_t memo;
  // No unit: 3, the memo untouched.
  EXPECT_EQ(logic::memo_usability(*user, nullptr, anyone.Row(), memo, &ScriptedJudge, 0), 3);
  EXPECT_TRUE(memo.empty());
  // A remembered verdict does not pass a unit the class mask refuses.
  memo[foe.get()] = 0;
  EXPECT_EQ(logic::memo_usability(*user, foe.get(), no_enemies.Row(), memo, &ScriptedJudge, 0), 3);
  EXPECT_TRUE(calls.empty());
  // A remembered verdict answers whatever prior is given; a new unit is judged once.
  EXPECT_EQ(logic::memo_usability(*user, foe.get(), anyone.Row(), memo, &ScriptedJudge, 2), 0);
  auto other = Unit();
  answers[other.get()] = 5;
  EXPECT_EQ(logic::memo_usability(*user, other.get(), anyone.Row(), memo, &ScriptedJudge, 1), 5);
  EXPECT_EQ(logic::memo_usability(*user, other.get(), anyone.Row(), memo, &ScriptedJudge, 0), 5);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].prior, 1);
  EXPECT_EQ(memo.at(other.get()), 5);
}

TEST_F(UsabilityMemoTest, TheSingleCandidateMarksOrNamesTheFacing) {
  auto user = Unit(0x200);
  user->dir = 5;
  auto foe = Unit(0x100);
  auto ally = Unit();
  for (const auto& [verdict, answer, mark, named] :
       {std::tuple{0, true, 1, false}, {1, true, 0, true}, {2, true, 0, false}, {7, true, 0, false}}) {
    answers[ally.get()] = verdict;
    logic::verdict_cache_t memo;
    logic::veto_set_t directions;
    logic::single_target_t candidate{ally, 0};
    EXPECT_EQ(logic::judge_candidate(*user, candidate, anyone.Row(), memo, &ScriptedJudge, &directions), answer);
    EXPECT_EQ(candidate.mark, mark) << verdict;
    EXPECT_EQ(directions.contains(5), named) << verdict;
    // Without a direction set a verdict 1 still answers true.
    logic::verdict_cache_t fresh;
    EXPECT_TRUE(logic::judge_candidate(*user, candidate, anyone.Row(), fresh, &ScriptedJudge, nullptr));
  }
  logic::verdict_cache_t memo;
  logic::single_target_t refused{foe, 0};
  EXPECT_FALSE(logic::judge_candidate(*user, refused, no_enemies.Row(), memo, &ScriptedJudge, nullptr));
  for (const JudgeCall& call : calls) EXPECT_EQ(call.prior, 0);
}

TEST_F(UsabilityMemoTest, TheSweepCountsPerGroupAndTellsThePrior) {
  auto user = Unit(0x200);
  user->dir = 3;
  auto foe = Unit(0x100);  // refused by the class mask
  auto a = Unit();
  auto b = Unit();
  auto c = Unit();
  answers = {{a.get(), 0}, {b.get(), 1}, {c.get(), 2}};
  logic::target_groups_t groups = {{6, 0, {a}}, {1, 0, {foe, b, c}}, {2, 0, {a, c}}};
  logic::verdict_cache_t memo;
  logic::veto_set_t directions;
  EXPECT_TRUE(logic::sweep_candidate_groups(*user, groups, no_enemies.Row(), memo, &ScriptedJudge, &directions, false));
  EXPECT_EQ(groups[0].score, 1);
  EXPECT_EQ(groups[1].score, 0);
  EXPECT_EQ(groups[2].score, 1);  // a counts again without a second judgement
  EXPECT_EQ(directions, (logic::veto_set_t{1}));
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].candidate, a.get());
  EXPECT_EQ(calls[0].user_facing, 6);
  // The refused foe leaves the prior at 0; b's verdict 1 makes it 2 for c.
  EXPECT_EQ(calls[1].candidate, b.get());
  EXPECT_EQ(calls[1].prior, 0);
  EXPECT_EQ(calls[2].candidate, c.get());
  EXPECT_EQ(calls[2].prior, 2);
  EXPECT_EQ(calls[2].user_facing, 1);
  EXPECT_EQ(user->dir, 3);
  EXPECT_FALSE(memo.contains(foe.get()));
}

TEST_F(UsabilityMemoTest, ACountedFirstUnitTellsThePriorOne) {
  auto user = Unit(0x200);
  auto a = Unit();
  auto b = Unit();
  answers = {{a.get(), 0}};
  logic::target_groups_t groups = {{0, 0, {a, b}}};
  logic::verdict_cache_t memo;
  // Verdict 1 without a direction set still counts as found.
  answers[b.get()] = 1;
  EXPECT_TRUE(logic::sweep_candidate_groups(*user, groups, anyone.Row(), memo, &ScriptedJudge, nullptr, false));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].prior, 1);
  EXPECT_EQ(groups[0].score, 1);
}

TEST_F(UsabilityMemoTest, ThePlayersUnitIsJudgedFirstWhenAsked) {
  auto user = Unit(0x200);
  auto foe = Unit(0x100);
  auto player = Unit(0x01);
  logic::target_groups_t groups = {{4, 0, {foe, player}}};
  logic::verdict_cache_t memo;
  EXPECT_TRUE(logic::sweep_candidate_groups(*user, groups, anyone.Row(), memo, &ScriptedJudge, nullptr, true));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].candidate, player.get());
  EXPECT_EQ(calls[1].candidate, foe.get());
  EXPECT_EQ(groups[0].targets[0], foe);

  calls.clear();
  logic::verdict_cache_t fresh;
  EXPECT_TRUE(logic::sweep_candidate_groups(*user, groups, anyone.Row(), fresh, &ScriptedJudge, nullptr, false));
  EXPECT_EQ(calls[0].candidate, foe.get());
}

TEST_F(UsabilityMemoTest, ASweepOfNoCandidatesChangesNothing) {
  auto user = Unit(0x200);
  user->dir = 7;
  auto foe = Unit(0x100);
  logic::target_groups_t groups = {{0, 0, {foe}}, {2, 0, {nullptr}}, {4, 0, {}}};
  logic::verdict_cache_t memo;
  logic::veto_set_t directions;
  EXPECT_FALSE(logic::sweep_candidate_groups(*user, groups, no_enemies.Row(), memo, &ScriptedJudge, &directions, true));
  for (const logic::target_group_t& group : groups) EXPECT_EQ(group.score, 0);
  EXPECT_TRUE(memo.empty());
  EXPECT_TRUE(directions.empty());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(user->dir, 7);
}

TEST_F(UsabilityMemoTest, TheRunnerGetsTheMemoBodies) {
  logic::install_usability_memo();
  auto user = Unit(0x200);
  auto ally = Unit();
  auto foe = Unit(0x100);
  // Type 41 without a limit of living enemies answers 0 and the group counts.
  const SkillRow judged =
      SkillRow(0x22000042, 41).Bit(85, 4).Set<std::uint8_t>(72, 0x08).Set<std::int32_t>(0x2C, 0x7FFFFFFF);
  logic::target_groups_t groups = {{0, 0, {ally, foe}}};
  logic::verdict_cache_t memo;
  EXPECT_TRUE(logic::ai_can_use_effect(*user, judged.Row(), groups, memo, nullptr));
  EXPECT_EQ(groups[0].score, 1);
  logic::single_target_t refused{foe, 0};
  EXPECT_FALSE(logic::ai_can_use_effect_on(*user, refused, judged.Row(), memo, nullptr));
  logic::single_target_t taken{ally, 0};
  EXPECT_TRUE(logic::ai_can_use_effect_on(*user, taken, judged.Row(), memo, nullptr));
  EXPECT_EQ(taken.mark, 1);
}

}  // namespace
}  // namespace usability_memo_test
