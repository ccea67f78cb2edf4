// The attack on a target as the resolver drives it: the player's plain attack with its line and
// a replay from the same seed, the unit held at 1 HP, the joint attack, the reflected attack,
// and the drains and requests a hit sets off.
#include <climits>

#include "battle/logic/effect/attack/attack_fixture.h"
#include "battle/system/system.h"

namespace attack_apply_test {

using namespace attack_test;
using unit_test::kEnemy;

namespace {

// Drives an attack_t against a target snapshot and compares what is left behind: HP, the subject,
// the snapshot's marks, the controller and the log lines. Strike builds a fresh subject and a
// fresh attack for one call, while the snapshots come from the test and share their units with it,
// so damage shows on the unit afterwards. The log lines gather in act_order, which lasts for the
// whole test, so a test that needs only later lines clears the suborders first. Stats are counted
// from 1 in the comments and from 0 in the arrays: stat 2 is index 1, stat 3 is index 2.
class AttackApply : public AttackTest {
 protected:
  // The outcome of one attack of `row` by `user` on `target`.
  struct struck_t {
    bool applied = false;
    act::subject_t subject;
  };
  struck_t Strike(const info::skillinf_t& row, logic::status_snapshot_t& user, logic::status_snapshot_t& target,
                  const logic::snapshot_list_t& targets = {}) {
    struck_t out{false, Subject(*target.unit)};
    auto attack = Effect<logic::attack_t>(row, user);
    out.applied = attack->apply(out.subject, target, targets);
    return out;
  }
  // The player with attack stat 30.
  std::unique_ptr<logic::status_snapshot_t> Player() { return Entry(player, {0.0, 30.0, 0.0, 0.0}); }
};

// A plain class-1 attack: stat 2 less half the target's stat 3.
SkillRow PlainRow() { return AttackTest::Row(0x01); }

TEST_F(AttackApply, ThePlayersPlainAttackDealsTheFormulasDamageAndLogsIt) {
  auto user = Player();
  const auto foe = Foe(kEnemy, 100.0, {4, 4});
  auto target = Entry(foe, {0.0, 0.0, 10.0, 0.0});
  const struck_t struck = Strike(Keep(PlainRow()), *user, *target);
  EXPECT_TRUE(struck.applied);
  EXPECT_EQ(foe->hp, 75.0);  // 30 - 10 / 2
  // The snapshot records the damage as a positive amount, whereas the subject carries the HP
  // change with its sign, so the same hit reads 25 here and -25 below.
  EXPECT_EQ(target->dealt, 25.0);
  ASSERT_TRUE(struck.subject.hp);
  EXPECT_EQ(struck.subject.hp->change, -25.0);
  EXPECT_EQ(Lines(), std::vector<std::string>{"[ff8000]Ogre[] HP-25"});
  // The hit is also reported to the target's controller, which counts it and keeps the attacker's
  // type rather than its id.
  EXPECT_EQ(foe->ai->hit_count, 1);
  EXPECT_EQ(foe->ai->attacked_by, static_cast<std::int32_t>(player->type));
  EXPECT_EQ(struck.subject.voices, std::vector<std::int32_t>{12});
}

TEST_F(AttackApply, TheSameSeedGivesTheSameOutcomeTwice) {
  // A 40 % critical chance makes the outcome depend on the pinned stream; with no chance at all,
  // equal runs would prove little about the seed.
  const info::skillinf_t& row = Keep(Row(0x01).Set<std::int8_t>(0x28, 40));  // critical 40 %
  std::vector<std::string> dumps;
  std::vector<double> hps;
  for (int run = 0; run < 2; ++run) {
    Pin(0xBEEF);
    // The action outlives the loop body. Without clearing it, the second dump would hold the lines
    // of both runs and could not equal the first.
    act_order.suborders.clear();
    auto user = Player();
    const auto foe = Foe(kEnemy, 100.0, {4, 4});
    auto target = Entry(foe, {0.0, 0.0, 10.0, 0.0});
    // Three hits in a row also compare the stream state that one hit hands on to the next, not
    // just the first draw after pinning.
    for (int hit = 0; hit < 3; ++hit) Strike(row, *user, *target);
    dumps.push_back(Dump());
    hps.push_back(foe->hp);
  }
  EXPECT_EQ(dumps[0], dumps[1]);
  // Two empty dumps would be equal as well, so at least one ordinary damage line has to be there.
  EXPECT_NE(dumps[0].find("HP-"), std::string::npos);
  EXPECT_EQ(hps[0], hps[1]);
}

TEST_F(AttackApply, ASturdyUnitIsHeldAtOneJoinsTheImmediateQueueAndIgnoresLaterAttacks) {
  auto user = Player();
  // The plain attack deals 30 to a target without stats, well over these 10 HP, so only the
  // record's hold at 1 keeps the unit alive.
  const auto golem = Foe(kSturdy, 10.0, {4, 4});
  auto target = Entry(golem);
  const struck_t struck = Strike(Keep(PlainRow()), *user, *target);
  EXPECT_TRUE(struck.applied);
  EXPECT_EQ(golem->hp, 1.0);
  ASSERT_TRUE(system.hi);
  EXPECT_EQ(*system.hi, std::deque<std::int32_t>{golem->id});
  EXPECT_EQ(golem->ai->chain_depth, 1);
  ASSERT_TRUE(struck.subject.hp);
  EXPECT_TRUE(struck.subject.hp->show_requested);
  EXPECT_EQ(struck.subject.doa, act::doa_alive);
  // While its chain depth is above 0 further attacks do nothing.
  const struck_t again = Strike(Keep(PlainRow()), *user, *target);
  // The return value is what proves the second attack was ignored: the HP is already 1 and would
  // read the same if the unit were merely held there again.
  EXPECT_FALSE(again.applied);
  EXPECT_EQ(golem->hp, 1.0);
}

TEST_F(AttackApply, AJointAttackWithoutPartnersIsTheOrdinaryAttackWithPartnersItSumsTheirs) {
  // Fixed damage 20, fatal 100 %: the ordinary attack is a fatal blow.
  const info::skillinf_t& ordinary = Keep(Row(0x10 | 0x80, 0, 0, 1.0f, 20.0f).Set<std::int8_t>(0x2A, 100));
  // Differs from the ordinary row only in P1 bit 0x10, the joint attack. Keep stores rows in a
  // deque, so adding this one leaves the reference to the ordinary row valid.
  const info::skillinf_t& joint = Keep(Row(0x10 | 0x80, 0x10, 0, 1.0f, 20.0f).Set<std::int8_t>(0x2A, 100));
  auto user = Player();
  const auto alone_a = Foe(kEnemy, 100.0, {4, 4});
  auto target_a = Entry(alone_a);
  // A second foe with the same HP, so that both attacks start from 100 and their results can be
  // compared directly.
  const auto alone_b = Foe(kEnemy, 100.0, {4, 4});
  auto target_b = Entry(alone_b);
  const struck_t plain = Strike(ordinary, *user, *target_a);
  const struck_t alone = Strike(joint, *user, *target_b);
  EXPECT_TRUE(plain.subject.fatal_blow);
  EXPECT_EQ(alone.subject.fatal_blow, plain.subject.fatal_blow);
  EXPECT_EQ(alone_b->hp, alone_a->hp);

  // Two companions beside the target, one farther off.
  logic::snapshot_list_t targets;
  const auto foe = Foe(kEnemy, 100.0, {4, 4});
  // Around the target at {4, 4}, {5, 4} is beside it and {3, 3} touches it diagonally, while {7,
  // 7} is three cells away and must not count as a partner.
  for (const tovrane::horizontal_t<int> at : {tovrane::horizontal_t<int>{5, 4}, {3, 3}, {7, 7}}) {
    targets.push_back(Entry(MakeAlly(1, unit_test::kAlly, at)));
  }
  auto target = Entry(foe);
  const struck_t together = Strike(joint, *user, *target, targets);
  EXPECT_TRUE(together.applied);
  EXPECT_FALSE(together.subject.fatal_blow);
  // Result 3 marks a critical hit, so the summed attack is neither fatal nor critical, although
  // the row's fatal chance is still 100 %.
  EXPECT_NE(together.subject.result, 3);
  // Two partners at the fixed 20 make 40. Counting the distant ally as well would take 60.
  EXPECT_EQ(foe->hp, 100.0 - 40.0);
}

TEST_F(AttackApply, AReflectedAttackDamagesTheUserWithTheTargetsDamage) {
  // Element 1 (skipped when sent back); the row can be reflected (byte 0x54 bit 0x20).
  const info::skillinf_t& row =
      Keep(Row(0x10 | 0x80, 0, 0, 1.0f, 30.0f).Set(0x44, 1).Set<std::uint8_t>(0x54, 0x20));
  const auto foe = Foe(kEnemy, 100.0, {4, 4});
  Give(*foe, 101);  // reflects every attack
  // This resistance would halve the 30 to 15 if the element still counted, so the full loss of 30
  // checked below shows that it is skipped on the way back.
  Give(*foe, logic::element_resistance_kind, {1, 0}, {0.5f, 0.5f});
  auto user = Player();
  auto target = Entry(foe);
  const double player_hp = player->hp_now();
  const struck_t struck = Strike(row, *user, *target);
  // An attack that is sent back still counts as applied, even though the target itself loses
  // nothing.
  EXPECT_TRUE(struck.applied);
  EXPECT_TRUE(struck.subject.reflected);
  EXPECT_EQ(foe->hp, 100.0);
  EXPECT_EQ(player->hp_now(), player_hp - 30.0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"back to [ff8000]Ogre[]", "[80ffff]Hero[] HP-30"}));
}

TEST_F(AttackApply, ADrainOfTpEmptiesThePlayersGaugeWithReaction34) {
  const auto foe = Foe(kEnemy, 100.0, {4, 4});
  Give(*foe, logic::tp_drain_kind, {5}, {1.0f});
  // The roles are swapped here: the foe holding the drain attacks and the player is the target.
  auto user = Entry(foe, {0.0, 30.0, 0.0, 0.0});
  auto target = Entry(player);
  const struck_t struck = Strike(Keep(PlainRow()), *user, *target);
  EXPECT_TRUE(struck.applied);
  EXPECT_EQ(PlayerStatus().tp, 0);
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "[80ffff]Hero[] TP-5");
  EXPECT_NE(std::find(struck.subject.voices.begin(), struck.subject.voices.end(), 34), struck.subject.voices.end());
  // The full dump fixes the order as well as the text: the damage line comes first, and the
  // drain's line lacks the field that is set on the damage line.
  EXPECT_EQ(Dump(), "show_log_t<4> 4 0 0 \"[80ffff]Hero[] HP-30\" set empty\n"
            "show_log_t<4> 4 0 0 \"[80ffff]Hero[] TP-5\" empty empty\n");
}

TEST_F(AttackApply, ADrainOfHpHealsTheUserByItsShareOfTheDamage) {
  const auto foe = Foe(kEnemy, 50.0, {4, 4});
  Give(*foe, logic::hp_drain_kind, {0, 50}, {1.0f, 1.0f, 1.0f});
  // Stat 2 of 25 gives a share of 12.5, so the expected 12 also shows that the heal is rounded
  // down.
  auto user = Entry(foe, {0.0, 25.0, 0.0, 0.0});
  auto target = Entry(player);
  EXPECT_TRUE(Strike(Keep(PlainRow()), *user, *target).applied);
  EXPECT_EQ(foe->hp, 62.0);  // 50 + floor(25 x 50 / 100)
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "[ff8000]Ogre[] HP+12");
  EXPECT_EQ(Dump(), "show_log_t<4> 4 0 0 \"[80ffff]Hero[] HP-25\" set empty\n"
            "show_log_t<4> 4 0 0 \"[ff8000]Ogre[] HP+12\" empty empty\n");
}

TEST_F(AttackApply, AHitAsksForASplitAndACall) {
  auto user = Player();
  const auto foe = Foe(kEnemy, 100.0, {4, 4});
  Give(*foe, logic::split_kind, {kCalled}, {0.9f});
  // Of the four entries, 999 and 0 are dropped, but the repeated unit is kept, so two kinds remain
  // instead of one.
  Give(*foe, logic::call_kind, {kCalled, 999, kCalled, 0}, {0.0f, 1.0f, 1.0f});
  auto target = Entry(foe);
  EXPECT_TRUE(Strike(Keep(PlainRow()), *user, *target).applied);  // 30 damage: 70 of 100 left
  ASSERT_TRUE(target->split);
  EXPECT_EQ(target->split->kinds.size(), 2u);
  // The share of HP left, 0.7, is divided by the passive's column. The column is stored as a
  // float, and 0.9f widened to double is not 0.9, so the cast is needed for exact equality.
  EXPECT_EQ(target->split->ratio, 0.7 / static_cast<double>(0.9f));
  ASSERT_TRUE(target->replacement);
  EXPECT_EQ(target->replacement->kinds.size(), 2u);  // 999 names no unit
  EXPECT_EQ(target->replacement->ratio, 1.0);
  EXPECT_EQ(foe->ai->hit_count, 0);
  // Both requests are only noted on the snapshot; the log holds the damage line and nothing about
  // them.
  EXPECT_EQ(Dump(), "show_log_t<4> 4 0 0 \"[ff8000]Ogre[] HP-30\" set empty\n");
}

TEST_F(AttackApply, AMissSetsTheEvasionByteOnlyForAnEvasionMark) {
  auto user = Player();
  auto target = Entry(Foe(kEnemy, 100.0, {4, 4}));
  act::subject_t missed = Subject(*target->unit, 1);
  auto attack = Effect<logic::attack_t>(Keep(PlainRow()), *user);
  EXPECT_FALSE(attack->apply(missed, *target, {}));
  // This has to be checked before the evasion mark is set, because the byte lives on the shared
  // action and both attacks write to the same one.
  EXPECT_FALSE(act_order.attack_evaded);
  target->second_evasion = true;
  // This subject is built without the miss argument, so the snapshot's mark alone is what stops
  // the attack.
  act::subject_t evaded = Subject(*target->unit);
  EXPECT_FALSE(attack->apply(evaded, *target, {}));
  EXPECT_TRUE(act_order.attack_evaded);
}

TEST_F(AttackApply, AConfiguredFatalBlowWithAnItemInUseLogsLine190AndAJointAttackNever) {
  Config({{3, 50}, {4, 60}, {63, 1.0}});
  request.item = std::make_shared<data::item_t>();
  request.item->id = 0x02000010;
  const info::skillinf_t& row = Keep(Row(0x01, 0x80));
  auto user = Player();
  const auto foe = Foe(kEnemy, 100.0, {4, 4});
  auto target = Entry(foe);
  const struck_t struck = Strike(row, *user, *target);
  EXPECT_TRUE(struck.subject.fatal_blow);
  // The item's line comes before the damage line, and the figure of nines just under 1000 is shown
  // cut to 999.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[ffff40]Axe[] [ff8000]Ogre[] ITEM", "[ff8000]Ogre[] FATAL 999"}));

  act_order.suborders.clear();
  const info::skillinf_t& joint = Keep(Row(0x01, 0x80 | 0x10));
  logic::snapshot_list_t targets;
  // The partner has stat 2 of 30, so a joint attack based on that stat would log HP-30 instead of
  // the HP-1 expected below.
  targets.push_back(Entry(MakeAlly(1, unit_test::kAlly, {5, 5}), {0.0, 30.0, 0.0, 0.0}));
  const auto second = Foe(kEnemy, 100.0, {4, 4});
  auto second_target = Entry(second);
  const struck_t together = Strike(joint, *user, *second_target, targets);
  EXPECT_FALSE(together.subject.fatal_blow);
  // The joint attack's base is the partner's level (1).
  EXPECT_EQ(Lines(), std::vector<std::string>{"[ff8000]Ogre[] HP-1"});
}

}  // namespace

}  // namespace attack_apply_test
