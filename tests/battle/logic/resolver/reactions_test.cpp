// The reaction checks of one hit target under seeded generators: counters, on-hit reactions with
// their first-use chance per side, retaliations by chance, and help by class rows and memos.
#include "battle/logic/resolver/reactions.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/status_snapshot.h"
#include "battle/logic/support/logic_fixture.h"
#include "battle/support/bridge_doubles.h"
#include "battle/logic/support/ascii_floor.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/floor_streams.h"

namespace reactions_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace act = tovrane::battle::act;
using unit_test::TestUnit;

constexpr std::int32_t kSkillA = 0x22000010;  // aimed at the attacker (byte 84 bit 5)
constexpr std::int32_t kSkillB = 0x22000011;  // the reactor's own (byte 84 bit 4)
constexpr std::int32_t kSkillC = 0x22000012;  // neither
constexpr std::int32_t kCallsHelp = 0x22000013;  // byte 84 bit 1
// Ends the skill list of a help record, so each record here offers a single skill. The value is
// the smallest 32-bit integer.
constexpr std::int32_t kListEnd = static_cast<std::int32_t>(0x80000000u);

enum : std::int32_t {
  kCounterAlways = 0x24000400,  // kind 90, value 1.0
  kOnHit = 0x24000401,          // kind 171 for kSkillB: first use 1.0, later 0.0
  kRetaliate = 0x24000402,      // kind 140: kSkillB at 0.7, then kSkillA at 0.9 (every side)
  kRetaliateSelfless = 0x24000403,  // kind 140: kSkillB at 0.7, then kSkillC at 0.9
  kHelps = 0x24000404,          // kind 126: class 0 kSkillA (limit 20), class 1 kSkillB (limit 20)
};

constexpr std::uint32_t kFoe = 0x100;
constexpr std::uint32_t kBoss = 0x200;
constexpr std::uint32_t kPlayer = 0x01;

// A unit whose sight reaches three cells.
class SightedUnit : public TestUnit {
 public:
  using TestUnit::TestUnit;
  // With this fixed range the help tests can place a helper in sight or out of sight by its x
  // position alone: from x 3, a helper at 6 is seen and one at 11 is not.
  void sight(unit::sight_t& out) override { out = {3, false}; }
};

class AlivePresentation : public battle_test::RecordingPresentation {
 public:
  bool pending_nodes_alive() override { return true; }
};

// Each test grants conditions to a target, calls Strike once per hit and reads the outcome with
// Queued. The queue lives in the battle system and grows from one Strike to the next, so an
// expectation after several hits covers all of them unless the test clears the queue in between.
class Reactions : public logic_test::LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    tovrane::data::discard_battle_state();
    // The retaliation records list the lower chance first, so answering in table order would pick
    // kSkillB and the test would notice. In the help records, bytes 16 and 18 are two separate
    // 16-bit values, the limit and the class.
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kCounterAlways, 90).Set(32, 1.0f),
        Passive(kOnHit, 171).Set(16, 0).Set(20, kSkillB).Set(24, 0).Set(32, 1.0f).Set(36, 0.0f),
        Retaliation(kRetaliate, kSkillB, 0.7f), Retaliation(kRetaliate, kSkillA, 0.9f),
        Retaliation(kRetaliateSelfless, kSkillB, 0.7f), Retaliation(kRetaliateSelfless, kSkillC, 0.9f),
        Passive(kHelps, 126).Set<std::int16_t>(16, 20).Set<std::int16_t>(18, 0).Set(20, kSkillA).Set(24, kListEnd),
        Passive(kHelps, 126).Set<std::int16_t>(16, 20).Set<std::int16_t>(18, 1).Set(20, kSkillB).Set(24, kListEnd)}));
    std::vector<test_support::FldRecord> conditions;
    // Granting needs a condition row for each id. Only the id is set, as the reaction checks under
    // test depend on the passives.
    for (const std::int32_t id : {kCounterAlways, kOnHit, kRetaliate, kRetaliateSelfless, kHelps}) {
      conditions.push_back(test_support::FldRecord(54).Set(0, id));
    }
    WriteTable("btCondition", test_support::Fld1(54, conditions));
    WriteSkills({logic_test::SkillRow(kSkillA, 2).Bit(84, 5), logic_test::SkillRow(kSkillB, 2).Bit(84, 4),
                 logic_test::SkillRow(kSkillC, 2), logic_test::SkillRow(kCallsHelp, 2).Bit(84, 1)});
    // Kept as a member because Strike passes the address of its row. It is the skill behind every
    // hit in these tests, so each hit is one that may call for help.
    call_help = logic_test::SkillRow(kCallsHelp, 2).Bit(84, 1);
  }
  void TearDown() override {
    // The pointer may lead to a presentation that was local to the test body and is destroyed by
    // now. It has to be cleared before the base class tears down the system.
    system.presentation = nullptr;
    tovrane::data::discard_battle_state();
    LogicTest::TearDown();
  }

  // Writes the same chance to all three rates, so whichever of them is read for the reactor's
  // side, the result is the same.
  static test_support::FldRecord Retaliation(std::int32_t grant, std::int32_t skill, float chance) {
    return Passive(grant, 140).Set(16, skill).Set(20, 0).Set(24, 0).Set(32, chance).Set(36, chance).Set(40, chance);
  }

  // The defaults describe a hit that can start any of the reactions. A test switches off just the
  // property it is about, so an empty queue can be traced to that property.
  struct Hit {
    bool plain = true;
    bool commanded = true;
    bool facing_off = true;
    double dealt = 5.0;
  };
  // Takes a new snapshot of the target for each hit. The damage is only noted in the snapshot and
  // the target's HP stays as it was, so repeated hits meet the same target.
  void Strike(unit::unit_t& user, const std::shared_ptr<unit::unit_t>& target, Hit hit) {
    logic::status_snapshot_t snapshot(target);
    snapshot.dealt = hit.dealt;
    logic::queue_reactions({act_order, user, snapshot, &call_help.Row(), hit.plain, hit.commanded, hit.facing_off});
  }

  // The queued entries as {reactor id, other id, skill id (0 plain), announce}.
  std::vector<std::array<std::int32_t, 4>> Queued() const {
    std::vector<std::array<std::int32_t, 4>> out;
    for (const auto& entry : system.reaction_queue) {
      const auto reactor = entry->reactor.lock();
      const auto other = entry->other.lock();
      out.push_back({reactor ? reactor->id : -1, other ? other->id : -1,
                     entry->skill != nullptr ? entry->skill->id() : 0, entry->announce});
    }
    return out;
  }

  logic_test::SkillRow call_help{0, 0};
};

// The target could retaliate as well, but both hits produce only the counter, a plain attack on
// the user with skill 0 and announce 0. The unchanged generator state shows that a value of 1.0 is
// accepted without a roll.
TEST_F(Reactions, ACounterOfOneOrMoreAnswersEveryPlainFacingHit) {
  auto user = Unit(kPlayer);
  auto target = Unit(kFoe);
  Grant(*target, kCounterAlways);
  Grant(*target, kRetaliate);
  const std::uint32_t before = tovrane::data::generator_a().state();
  Strike(*user, target, {});
  Strike(*user, target, {});
  const std::array<std::int32_t, 4> counter{target->id, user->id, 0, 0};
  EXPECT_EQ(Queued(), (std::vector<std::array<std::int32_t, 4>>{counter, counter}));
  EXPECT_EQ(tovrane::data::generator_a().state(), before) << "no draw for a sure counter";
}

// The target has a counter of 1.0, so chance plays no part in the empty queue. The first hit lacks
// only the facing test, the second is neither plain nor commanded.
TEST_F(Reactions, APushedTargetAndItemsOrTrapsStartNothing) {
  auto user = Unit(kPlayer);
  auto target = Unit(kBoss);
  Grant(*target, kCounterAlways);
  Grant(*target, kRetaliate);
  Strike(*user, target, {.facing_off = false});
  Strike(*user, target, {.plain = false, .commanded = false});
  EXPECT_TRUE(Queued().empty());
}

// Two conditions are checked one at a time: the units stand on different sides, and the target
// still covers the rectangle it had when the action began. Any difference in the rectangle counts
// as a push, here a left edge moved by one.
TEST_F(Reactions, TheFacingOffTestNeedsOtherSidesAndTheStartRectangle) {
  auto user = Unit(kPlayer);
  auto target = Unit(kFoe);
  act::subject_t subject(*target);
  subject.area_before = target->area();
  EXPECT_TRUE(logic::reaction_facing_off(*user, *target, subject));
  subject.area_before.left -= 1;
  EXPECT_FALSE(logic::reaction_facing_off(*user, *target, subject)) << "pushed";
  auto friend_unit = Unit(kFoe);
  // Restored first, so that the shared side is the only reason left for the refusal.
  subject.area_before = target->area();
  EXPECT_FALSE(logic::reaction_facing_off(*friend_unit, *target, subject));
}

// The first use has chance 1.0 and later ones 0.0, so the outcome needs no seed. The foe reacts to
// its first hit and not to its second. The unit of the other side then still gets its own first
// use, which it would not if the two sides shared one record. kSkillB is the reactor's own, so
// each entry names the same unit twice.
TEST_F(Reactions, TheFirstUseChanceHoldsOncePerSide) {
  AlivePresentation presentation;
  system.presentation = &presentation;
  auto user = Unit(kPlayer);
  auto foe = Unit(kFoe);
  auto valet = Unit(0x02);
  for (const auto& target : {foe, valet}) {
    target->hp = 10.0;  // in a pinch
    Grant(*target, kOnHit);
  }
  Strike(*user, foe, {});
  Strike(*user, foe, {});
  Strike(*foe, valet, {});
  Strike(*foe, valet, {});
  const std::vector<std::array<std::int32_t, 4>> expected{{foe->id, foe->id, kSkillB, -1},
                                                          {valet->id, valet->id, kSkillB, -1}};
  EXPECT_EQ(Queued(), expected);
}

TEST_F(Reactions, RetaliationTriesTheHigherChanceFirst) {
  // A seed whose first two draws pass both chances.
  std::uint32_t seed = 1;
  // The search starts at 1 because a xorshift generator with state 0 stays at 0. Both draws are
  // tested against 0.7, the lower chance, so the seed passes whichever of the two skills is rolled
  // first.
  for (;; ++seed) {
    tovrane::Xorshift::xorshift_t<32> probe(seed);
    if (tovrane::Xorshift::xorshift32_canonical(probe) < 0.7 && tovrane::Xorshift::xorshift32_canonical(probe) < 0.7) break;
  }
  auto user = Unit(kPlayer);
  auto boss = Unit(kBoss);
  Grant(*boss, kRetaliate);
  tovrane::data::generator_a().set_state(seed);
  Strike(*user, boss, {});
  // kSkillA is aimed at the attacker, so the other unit is the user. 123 is the announce value of
  // a reaction, as opposed to 0 for a counter.
  EXPECT_EQ(Queued(), (std::vector<std::array<std::int32_t, 4>>{{boss->id, user->id, kSkillA, 123}}));

  // The 0.9 skill aims at no one: the 0.7 one answers.
  system.reaction_queue.clear();
  auto other_boss = Unit(kBoss);
  Grant(*other_boss, kRetaliateSelfless);
  tovrane::data::generator_a().set_state(seed);
  Strike(*user, other_boss, {});
  // kSkillB is the reactor's own skill, so the boss stands in both places of the entry.
  EXPECT_EQ(Queued(), (std::vector<std::array<std::int32_t, 4>>{{other_boss->id, other_boss->id, kSkillB, 123}}));
}

// The hit differs from the default only in not being commanded. That is enough to stop a
// retaliation, but not a call for help, as the help tests show.
TEST_F(Reactions, AnAutomaticActionStartsNoRetaliation) {
  auto user = Unit(kPlayer);
  auto boss = Unit(kBoss);
  Grant(*boss, kRetaliate);
  tovrane::data::generator_a().set_state(1);
  Strike(*user, boss, {.commanded = false});
  EXPECT_TRUE(Queued().empty());
}

// Adds a floor with two rooms. Help depends on where the units stand, so these tests place each
// unit themselves and enter it in system.units.
class HelpReactions : public Reactions {
 protected:
  void SetUp() override {
    Reactions::SetUp();
    // Rooms 1 (x 1-4) and 2 (x 6-12).
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"##############", "#1111#2222222#", "#1111#2222222#",
                                                             "##############"}));
  }
  // The attackers of these tests are made here too, so an attacker has the help condition as well.
  // It still does not appear in the queue as a helper to its own victim.
  std::shared_ptr<TestUnit> Helper(tovrane::horizontal_t<int> at) {
    auto helper = std::shared_ptr<TestUnit>(Make(unit_test::kPlainUnit, kFoe, at));
    system.units[helper->id] = helper;
    Grant(*helper, kHelps);
    return helper;
  }
  // Builds the unit by hand because the sight range comes from SightedUnit.
  std::shared_ptr<SightedUnit> Player(tovrane::horizontal_t<int> at) {
    auto made = std::make_shared<SightedUnit>(unit::new_creation_record(
        &system, &system.shared_counter, tovrane::info::unitinf_find(unit_test::kPlainUnit), at, 2, system.floor_seed,
        kPlayer));
    system.units[made->id] = made;
    return made;
  }
};

// The near helper is 3 cells from the player and takes the class 0 row with kSkillA. The far one
// is 8 cells away and takes the class 1 row with kSkillB. The hit is not commanded, so a call for
// help does not need a commanded action.
TEST_F(HelpReactions, TheClassRowFollowsTheRoomAndTheSight) {
  auto player = Player({3, 1});
  auto near = Helper({6, 1});   // another room, within three cells of the player
  auto far = Helper({11, 2});   // another room, out of sight
  auto attacker = Helper({2, 2});
  Strike(*attacker, player, {.commanded = false});
  const std::vector<std::array<std::int32_t, 4>> expected{{near->id, near->id, kSkillA, 237},
                                                          {far->id, far->id, kSkillB, 237}};
  EXPECT_EQ(Queued(), expected);
  EXPECT_EQ(system.last_attack_memo.attacker, attacker->id);
}

// The memo holds the attacker together with the turn. A second hit in the same turn matches it and
// adds nothing, while raising system.en makes the next hit count as new.
TEST_F(HelpReactions, TheSameMemoQueuesNothingMore) {
  auto player = Player({2, 1});
  auto helper = Helper({6, 1});
  auto attacker = Helper({3, 2});
  Strike(*attacker, player, {});
  Strike(*attacker, player, {});
  EXPECT_EQ(Queued().size(), 1u) << "one help per attacker and NPC turn";
  system.en += 1;
  Strike(*attacker, player, {});
  EXPECT_EQ(Queued().size(), 2u) << "a new NPC turn";
  EXPECT_EQ(Queued().back()[0], helper->id);
}

TEST_F(HelpReactions, AnItemOrATrapCallsNoHelp) {
  auto player = Player({2, 1});
  Helper({6, 1});
  auto attacker = Helper({3, 2});
  // Since a hit that is merely not commanded does call for help, it is the missing plain flag that
  // prevents it here.
  Strike(*attacker, player, {.plain = false, .commanded = false});
  EXPECT_TRUE(Queued().empty());
}

}  // namespace
}  // namespace reactions_test
