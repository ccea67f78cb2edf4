// The judges of an effect record: the gate, the dispatch by effect type, the verdict mapping of
// the single-target judge, the group scores with their vetoes, and the target ranking.
#include "battle/logic/npc/usability_judges.h"

#include <gtest/gtest.h>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/support/logic_fixture.h"

namespace usability_judges_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using logic_test::SkillRow;

// Drives the judges of an effect record through substitute runner bodies, so that a verdict can be
// forced and its consequences read off. A judge checks the record's bits and type, gets a verdict
// per target, and turns it into an answer, a mark, a group score or a vetoed key. Verdict 0 is
// good, 1 vetoes, 2 is neutral and 3 means not applicable; the first three answer true. Verdicts
// are cached per target, so a test that changes the expected verdict needs a fresh cache.
constexpr std::int32_t kSkill = 0x22000040;

// The resolver's runner as documented, with verdicts forced per record where a test asks.
class RecordingRunner {
 public:
  // The runner is global and both bodies capture this object, so it has to outlive the judge calls
  // of the test; the destructor empties the runner again.
  RecordingRunner() {
    logic::usability_runner_t& runner = logic::usability_runner();
    runner.memo_usability = [this](unit::unit_t& user, unit::unit_t* target, const tovrane::info::skillinf_t& record,
                                   logic::usability_judge_t evaluator, logic::verdict_cache_t& cache) {
      // Counted before the null and cache checks, so a count of zero means the judge never asked
      // the runner at all.
      ++memo_calls;
      if (target == nullptr) return 3;
      // The cache is read before the forced verdicts, so an entry seeded by a test wins over a
      // verdict forced for the whole record.
      if (const auto found = cache.find(target); found != cache.end()) return found->second;
      const auto forced = this->forced.find(&record);
      const std::int32_t verdict = forced != this->forced.end() ? forced->second : evaluator(user, *target, record, 0);
      return cache.emplace(target, verdict).first->second;
    };
    runner.evaluate_effect_targets = [this](unit::unit_t& user, const tovrane::info::skillinf_t& record,
                                            logic::target_groups_t& groups, logic::usability_judge_t evaluator,
                                            logic::verdict_cache_t& cache, logic::veto_set_t* veto, bool side_order) {
      side_orders.push_back(side_order);
      bool any = false;
      for (logic::target_group_t& group : groups) {
        for (const logic::target_ref_t& target : group.targets) {
          // Goes back through the global runner, so a group sweep adds to memo_calls and shares
          // the cache and the forced verdicts.
          const std::int32_t verdict = logic::usability_runner().memo_usability(user, target.get(), record, evaluator, cache);
          if (verdict == 0) ++group.score;
          // A veto is noted under the group's key, not its position, so it reaches other groups
          // with the same key once the scores are settled.
          if (verdict == 1 && veto != nullptr) veto->insert(group.key);
          any = any || verdict <= 2;
        }
      }
      return any;
    };
  }
  ~RecordingRunner() { logic::usability_runner() = {}; }

  std::map<const tovrane::info::skillinf_t*, std::int32_t> forced;
  std::vector<bool> side_orders;
  int memo_calls = 0;
};

class UsabilityJudgesTest : public logic_test::LogicTest {
 protected:
  RecordingRunner runner;
};

// A judged record of the type.
SkillRow Judged(std::int32_t type) { return SkillRow(kSkill, type).Bit(85, 4); }

TEST_F(UsabilityJudgesTest, GateAndTableDecideWhatIsJudged) {
  auto user = Unit(0x200);
  auto target = Unit();
  logic::verdict_cache_t cache;
  logic::single_target_t entry{target, 0};
  // Byte 85 bit 0x10 clear, or byte 86 bit 0x20 set: never judged.
  EXPECT_FALSE(logic::ai_can_use_effect_on(*user, entry, SkillRow(kSkill, 63).Row(), cache, nullptr));
  EXPECT_FALSE(logic::ai_can_use_effect_on(*user, entry, Judged(63).Bit(86, 5).Row(), cache, nullptr));
  // A type outside the table: false, the mark untouched.
  EXPECT_FALSE(logic::ai_can_use_effect_on(*user, entry, Judged(50).Row(), cache, nullptr));
  logic::target_groups_t groups = {{0, 0, {target}}};
  EXPECT_FALSE(logic::ai_can_use_effect(*user, Judged(50).Row(), groups, cache, nullptr));
  // The same entry went through all three refused calls, so this also shows that none of them left
  // a mark.
  EXPECT_EQ(entry.mark, 0);
  EXPECT_EQ(runner.memo_calls, 0);
  EXPECT_TRUE(cache.empty());
  // A type of the table answers its judge: a call without a limit of living enemies is worth using.
  ASSERT_TRUE(logic::usability_evaluator_for(41).has_value());
  EXPECT_EQ((*logic::usability_evaluator_for(41))(*user, *target, Judged(41).Set<std::int32_t>(0x2C, 0x7FFFFFFF).Row(), 0), 0);
  // The lookup returns an empty optional for a type without a judge, so the result has to be
  // tested before it is dereferenced.
  EXPECT_FALSE(logic::usability_evaluator_for(8).has_value());
}

TEST_F(UsabilityJudgesTest, VerdictsMapToMarksAndVetoes) {
  auto user = Unit(0x200);
  auto target = Unit();
  user->dir = 6;
  // Built once outside the loop, because forced verdicts are found by the address of the row: a
  // second row with equal bytes would not match.
  const SkillRow row = Judged(3);
  for (const auto& [verdict, answer, mark, vetoed] :
       {std::tuple{0, true, 1, false}, {1, true, 0, true}, {2, true, 0, false}, {3, false, 0, false}}) {
    runner.forced[&row.Row()] = verdict;
    // A new cache for each verdict; with a shared one the 0 of the first pass would answer the
    // other three.
    logic::verdict_cache_t cache;
    logic::veto_set_t veto;
    logic::single_target_t entry{target, 0};
    EXPECT_EQ(logic::ai_can_use_effect_on(*user, entry, row.Row(), cache, &veto), answer) << verdict;
    EXPECT_EQ(entry.mark, mark) << verdict;
    // For a single target the veto key is the direction the user faces, here 6, and only verdict 1
    // puts it in the set.
    EXPECT_EQ(veto.contains(6), vetoed) << verdict;
  }
  // No target: not applicable.
  logic::verdict_cache_t cache;
  // The next test shows type 63 marking a real target as good, so the false answer here is due to
  // the null target.
  logic::single_target_t none{};
  EXPECT_FALSE(logic::ai_can_use_effect_on(*user, none, Judged(63).Row(), cache, nullptr));
}

TEST_F(UsabilityJudgesTest, TrapRingIsGoodOnEveryTargetAndCached) {
  auto user = Unit(0x200);
  auto a = Unit();
  auto b = Unit();
  const SkillRow row = Judged(63);
  logic::verdict_cache_t cache;
  logic::single_target_t entry{a, 0};
  EXPECT_TRUE(logic::ai_can_use_effect_on(*user, entry, row.Row(), cache, nullptr));
  EXPECT_EQ(entry.mark, 1);
  // This type is settled without the runner, yet its verdict still lands in the cache for later
  // calls.
  EXPECT_EQ(cache.at(a.get()), 0);
  EXPECT_EQ(runner.memo_calls, 0);

  logic::target_groups_t groups = {{2, 0, {a, b}}, {4, 0, {b}}};
  std::map<const tovrane::info::skillinf_t*, logic::verdict_cache_t> caches;
  const std::vector<const tovrane::info::skillinf_t*> records = {&row.Row()};
  EXPECT_TRUE(logic::score_skill_groups(*user, records, caches, groups));
  // Each group counts its own targets: b adds one to both groups, giving 2 for a and b and 1 for b
  // alone.
  EXPECT_EQ(groups[0].score, 2);
  EXPECT_EQ(groups[1].score, 1);
}

TEST_F(UsabilityJudgesTest, DetectorIsGoodOnlyWhileTheRevealMaskLacksABit) {
  auto user = Unit(0x200);
  auto target = Unit();
  system.flags = std::make_unique<tovrane::battle::battle_flags_t>(tovrane::info::default_difficulty());
  const SkillRow row = Judged(16).Set<std::uint32_t>(32, 0x6);
  // The record carries bits 0x6. Mask 0x2 lacks 0x4 and mask 0x4 lacks 0x2, so both are good; 0x6
  // and 0xF already hold both bits, which is neutral: still true, but without a mark.
  for (const auto& [mask, mark] : {std::pair{0x2u, 1}, {0x6u, 0}, {0xFu, 0}, {0x4u, 1}}) {
    *system.flags->detection_mask = mask;
    logic::verdict_cache_t cache;
    logic::single_target_t entry{target, 0};
    EXPECT_TRUE(logic::ai_can_use_effect_on(*user, entry, row.Row(), cache, nullptr)) << mask;
    EXPECT_EQ(entry.mark, mark) << mask;
  }
}

TEST_F(UsabilityJudgesTest, VetoOfALaterRecordZeroesEveryGroupOfItsKey) {
  auto user = Unit(0x200);
  auto a = Unit();
  auto b = Unit();
  auto c = Unit();
  const SkillRow good = Judged(63);
  const SkillRow avoid = Judged(3);
  runner.forced[&avoid.Row()] = 1;
  // The good record first scores the groups 2, 1 and 1. The avoid record then gives verdict 1 on a
  // and b, which vetoes key 5, so the first and third groups fall to 0 and key 1 keeps its 1.
  logic::target_groups_t groups = {{5, 0, {a, b}}, {1, 0, {c}}, {5, 0, {c}}};
  std::map<const tovrane::info::skillinf_t*, logic::verdict_cache_t> caches;
  caches[&avoid.Row()][c.get()] = 2;  // the avoid record is neutral on c: only key 5 sees a verdict 1
  const std::vector<const tovrane::info::skillinf_t*> records = {&good.Row(), nullptr, &avoid.Row()};
  EXPECT_TRUE(logic::score_skill_groups(*user, records, caches, groups));
  EXPECT_EQ(groups[0].score, 0);
  EXPECT_EQ(groups[1].score, 1);
  EXPECT_EQ(groups[2].score, 0);  // shares the vetoed key
  // The null record is skipped and gets no cache, so only the two real ones have an entry.
  EXPECT_EQ(caches.size(), 2u);
}

TEST_F(UsabilityJudgesTest, StealOrdersSidesForAUnitWithTheAiFlag) {
  auto target = Unit();
  logic::target_groups_t groups = {{0, 0, {target}}};
  logic::verdict_cache_t cache;
  auto flagged = Unit(0x200);
  auto unflagged = Unit(0);
  // Side order needs both the effect type 37 and the 0x200 bit of the user: dropping the bit or
  // changing the type to 3 gives false.
  logic::ai_can_use_effect(*flagged, Judged(37).Row(), groups, cache, nullptr);
  logic::ai_can_use_effect(*unflagged, Judged(37).Row(), groups, cache, nullptr);
  logic::ai_can_use_effect(*flagged, Judged(3).Row(), groups, cache, nullptr);
  EXPECT_EQ(runner.side_orders, (std::vector<bool>{true, false, false}));
}

TEST_F(UsabilityJudgesTest, BestTargetIsUsableThenFacingThenNear) {
  logic::target_refs_t none;
  logic::target_ranking_t ranking;
  EXPECT_EQ(logic::pick_best_target(none.begin(), none.end(), ranking), none.end());

  auto far_east = Unit();
  far_east->has_area_t::area = {9, 3, 10, 4};
  auto near_east = Unit();
  near_east->has_area_t::area = {5, 3, 6, 4};
  auto north = Unit();
  north->has_area_t::area = {3, 1, 4, 2};
  auto off_floor = Unit();
  off_floor->has_area_t::area = tovrane::stratum::unset_rect;
  ranking.point_x = 3.0f;
  ranking.point_y = 3.0f;
  ranking.direction = 2;
  ranking.area = {3, 3, 4, 4};
  ranking.usable = [](const unit::unit_t&) { return true; };

  logic::target_refs_t targets = {nullptr, off_floor, north, far_east, near_east};
  // The null and the off-floor unit are passed over. Both eastern units face direction 2, so
  // distance decides, and the nearer one wins although it comes last.
  EXPECT_EQ(logic::pick_best_target(targets.begin(), targets.end(), ranking) - targets.begin(), 4);
  logic::target_refs_t equal = {far_east, far_east};
  // Two equal candidates leave the earlier one in place, so the result depends on list order only
  // for ties.
  EXPECT_EQ(logic::pick_best_target(equal.begin(), equal.end(), ranking), equal.begin());
  // Usable comes before facing.
  ranking.usable = [&north](const unit::unit_t& target) { return &target == north.get(); };
  EXPECT_EQ(logic::pick_best_target(targets.begin(), targets.end(), ranking) - targets.begin(), 2);
  // Nothing usable, nothing facing: the nearest on the floor.
  ranking.usable = nullptr;
  // Direction 4 is growing y, where none of the units stands, so facing no longer separates them.
  ranking.direction = 4;
  EXPECT_EQ(logic::pick_best_target(targets.begin(), targets.end(), ranking) - targets.begin(), 2);
}

TEST_F(UsabilityJudgesTest, SideOrderPutsPartyBitFirstAndNullBehind) {
  auto enemy = Unit(0x100);
  auto player_side = Unit(0x01);
  auto other = Unit(0x02);
  auto second = Unit(0x03);
  logic::target_refs_t targets = {nullptr, enemy, player_side, other, second};
  // The list is reordered, not shortened, and the boundary comes back. Bit 0x01 decides, so type
  // 0x03 goes to the front and 0x02 does not; both halves keep their order.
  EXPECT_EQ(logic::front_side_targets(targets.begin(), targets.end()) - targets.begin(), 2);
  EXPECT_EQ(targets, (logic::target_refs_t{player_side, second, nullptr, enemy, other}));
}

}  // namespace
}  // namespace usability_judges_test
