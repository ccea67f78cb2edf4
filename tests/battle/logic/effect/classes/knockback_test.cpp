// The knockback: pushes into free cells, units driven ahead, chains ending at a wall, the
// collision damage by side and passive, the turn-about, the refusals and the usability judge.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/logic/effect/classes/movement_effects.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/stratum/hand_map.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/hug.h"
#include "data/config/bt_config.h"

namespace knockback_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace info = tovrane::info;
namespace act = tovrane::battle::act;
using logic_test::SkillRow;
using tovrane::horizontal_t;

// A player record of 200 HP, an inert record, and the conditions the tests hold.
enum : std::int32_t { kBigHero = 71, kInert = 72 };
enum : std::int32_t {
  kCrashUp = 0x24000700,    // passive 7, real at 0x24 = 0.5
  kCrashDown = 0x24000701,  // passive 7, real at 0x24 = -0.25
  kUnpushable = 0x24000702,  // passive 136
  kWatched = 0x24000703,    // flag byte 0x33 bit 0x80
  kArmed = 0x24000704,      // passive 94 naming kReach: the unit's normal attack
  kHugging = 0x24000007,    // the holder's side of a hug
};
// SetUp writes this id as the only row of btSkill, and the passive behind kArmed refers to it, so
// the two must stay in step.
constexpr std::int32_t kReach = 0x22000900;

// Texts 204 and 205 are the two opening lines. An enemy target gets "flew" and a party target
// "knocked back", as the tests on the ogre and the ally show. Both hero records share the name
// "Hero".
std::string KnockTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(kBigHero)).String("Hero");
  text.Key(std::to_string(unit_test::kAlly)).String("Aide");
  text.Key(std::to_string(unit_test::kEnemy)).String("Ogre");
  text.Key(std::to_string(effect_test::kQuiet)).String("Imp");
  text.Close();
  text.Key("2").OpenObject();
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{{14, "<unit> HP-<num>"},
                                                                         {204, "<unit> knocked back"},
                                                                         {205, "<unit> flew"},
                                                                         {206, "ran into <unit>"},
                                                                         {207, "<col>hit the wall"},
                                                                         {208, "<unit> was driven"}}) {
    text.Key(std::to_string(id)).String(line);
  }
  text.Close();
  return text.Bytes();
}

class Knockback : public effect_test::EffectTest {
 protected:
  // Bit 0x02 in byte 70 is what makes the kInert record refuse a push; its 100 HP are the same as
  // the ogre's.
  std::vector<test_support::FldRecord> ExtraMasters() const override {
    return {UnitRecord(kBigHero, 200.0f), UnitRecord(kInert, 100.0f).Set<std::uint8_t>(70, 0x02)};
  }
  void SetUp() override {
    EffectTest::SetUp();
    WriteLoose("data/btText.dat", KnockTexts());
    tovrane::invalidate_bt_text();
    // Each passive carries the id of the condition that brings it. The reals for passive 7 lie at
    // offset 36, which is 0x24, and are shares added to the crash damage.
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kCrashUp, 7, 0).Set(36, 0.5f),
                                                     Passive(kCrashDown, 7, 0).Set(36, -0.25f),
                                                     Passive(kUnpushable, 136, 0), Passive(kWatched, 204, 0),
                                                     Passive(kArmed, 94, kReach)}));
    // A condition row needs little more than its id, since the passive of the same id does the
    // work. kWatched is the exception: its meaning sits in byte 51, which is 0x33.
    WriteTable("btCondition", test_support::Fld1(54, {test_support::FldRecord(54).Set(0, kCrashUp),
                                                       test_support::FldRecord(54).Set(0, kCrashDown),
                                                       test_support::FldRecord(54).Set(0, kUnpushable),
                                                       test_support::FldRecord(54).Set(0, kWatched).Set<std::uint8_t>(51, 0x80),
                                                       test_support::FldRecord(54).Set(0, kArmed),
                                                       test_support::FldRecord(54).Set(0, kHugging)}));
    WriteTable("btSkill", test_support::Fld1(88, {SkillRow(kReach, 2).Record()}));
    // The tables are reset after the files are written, so that the next lookup loads these rows
    // and not those of an earlier test.
    tovrane::master_table<info::skillinf_t>().reset();
    tovrane::master_table<info::passiveinf_t>().reset();
    tovrane::master_table<info::conditioninf_t>().reset();
    // A 20 x 7 room: open cells x 1-20, y 1-7.
    std::vector<std::string> rows(9, std::string(22, '1'));
    for (std::string& row : rows) row.front() = row.back() = '#';
    // The border leaves walls at x 0 and 21 and at y 0 and 8. A unit at x 20 therefore has the
    // wall directly behind it when it is pushed to the right, which the crash tests rely on.
    rows.front() = rows.back() = std::string(22, '#');
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, rows));
    // The player stands at the left end of row 4, so a target to the right in that row is pushed
    // towards greater x. The ally waits in row 7, out of that path.
    player->has_area_t::area = {2, 4, 3, 5};
    ally->has_area_t::area = {2, 7, 3, 8};
  }
  // Offset 0x20 holds the mode, 0x24 the number of cells and 0x28 the turn-about switch.
  static info::skillinf_t Row(std::int32_t cells, std::int32_t mode = 0, std::int32_t turn = 0) {
    return SkillRow(0x13000900, 21)
        .Set<std::int32_t>(0x20, mode)
        .Set<std::int32_t>(0x24, cells)
        .Set<std::int32_t>(0x28, turn)
        .Row();
  }
  // The unit covers one cell, with the right and bottom edges exclusive. Type 0x100 makes a common
  // enemy, and the damage test passes 0x200 for a boss.
  std::shared_ptr<unit::enemy_unit_t> Foe(horizontal_t<int> at, std::int32_t master = unit_test::kEnemy,
                                          std::uint32_t type = 0x100) {
    auto made = MakeEnemy(3, master, type);
    made->has_area_t::area = {at.x, at.y, at.x + 1, at.y + 1};
    // The facing starts at 4, against a push to the right, so a turn to 6 can be told from a
    // facing left alone.
    made->dir = 4;
    return made;
  }
  // The user knocks the targets, each with a subject of the result code.
  void Knock(const std::shared_ptr<unit::unit_t>& by, const std::vector<std::shared_ptr<unit::unit_t>>& targets,
             const info::skillinf_t& row, std::int32_t result = 2) {
    user_ = Snap(by);
    // The effect is rebuilt from the new snapshot on every call, so one test can knock with
    // different users and rows.
    effect_ = Effect<logic::knockback_t>(row, *user_);
    targets_.clear();
    for (const auto& target : targets) {
      targets_.push_back(Snap(target));
      // Subjects are added to the order and never cleared here. A test that knocks repeatedly must
      // empty the list itself, while the refusal test relies on a subject it put in beforehand
      // still being present.
      act_order.subjects.push_back(Subject(*target, result));
    }
    effect_->after_compute(targets_, 2);
  }
  // Only suborders of type show_log_t<6> pass the cast, so lines logged for another moment are
  // left out. The order of the suborders is kept, and the tests compare it.
  std::vector<std::string> Lines6() const {
    std::vector<std::string> lines;
    for (const auto& suborder : act_order.suborders) {
      if (const auto* line = dynamic_cast<const act::show_log_t<6>*>(suborder.get())) {
        const tovrane::u8string_t text = tovrane::wstring_to_u8string(line->text);
        lines.emplace_back(reinterpret_cast<const char*>(text.c_str()));
      }
    }
    return lines;
  }
  static horizontal_t<int> At(const unit::unit_t& u) { return {u.area().left, u.area().top}; }
  static tovrane::gameid::UNIT_ID Id(const unit::unit_t& u) { return static_cast<tovrane::gameid::UNIT_ID>(u.id); }

  test_support::GridGlobalsGuard globals_;
  std::unique_ptr<logic::status_snapshot_t> user_;
  std::unique_ptr<logic::knockback_t> effect_;
  logic::snapshot_list_t targets_;
};

TEST_F(Knockback, AFreeCorridorTakesTheWholePushAndOnlyTheOpeningLine) {
  auto ogre = Foe({3, 4});
  Knock(player, {ogre}, Row(3));
  // Three free cells lie ahead, so the ogre goes from x 3 to 6.
  EXPECT_EQ(At(*ogre), (horizontal_t<int>{6, 4}));
  EXPECT_EQ(Lines6(), std::vector<std::string>{"[ff8000]Ogre[] flew"});
  const act::subject_t& subject = act_order.subjects.front();
  EXPECT_EQ(subject.area_after, ogre->area());
  // The subject records the direction 6 for display, but with the turn switch at 0 the unit's own
  // dir stays at 4.
  EXPECT_EQ(subject.turn_to, 6);
  EXPECT_EQ(ogre->dir, 4) << "the unit keeps its facing";
  // Without a collision there is neither a crash record nor a driven unit, so both pointers stay
  // null and no HP is lost.
  EXPECT_EQ(subject.pile, nullptr);
  EXPECT_EQ(subject.chain, nullptr);
  EXPECT_DOUBLE_EQ(ogre->hp_raw(), 100.0);
}

TEST_F(Knockback, AFreeUnitInTheWayTakesTheRestOfThePushPlusOne) {
  auto ogre = Foe({3, 4});
  auto imp = Foe({5, 4}, effect_test::kQuiet);
  Knock(player, {ogre}, Row(3));
  // The ogre uses two of its three cells and ends in the cell the imp held. One cell is left over,
  // and with the extra one the imp is driven two cells, from x 5 to 7.
  EXPECT_EQ(At(*ogre), (horizontal_t<int>{5, 4}));
  EXPECT_EQ(At(*imp), (horizontal_t<int>{7, 4}));
  EXPECT_EQ(imp->dir, 6);
  // The collision costs both units 1 HP. Both damage lines come before the line that says the imp
  // was driven.
  EXPECT_EQ(Lines6(), (std::vector<std::string>{"[ff8000]Ogre[] flew", "ran into [ff8000]Imp[]",
                                                "[ff8000]Ogre[] HP-1", "[ff8000]Imp[] HP-1",
                                                "[ff8000]Imp[] was driven"}));
  const act::subject_t& subject = act_order.subjects.front();
  // The pile record describes the ogre's own crash. It is not anchored, because it ran into a unit
  // that gave way and not into a wall.
  ASSERT_NE(subject.pile, nullptr);
  EXPECT_EQ(subject.pile->unit, Id(*ogre));
  EXPECT_TRUE(subject.pile->struck);
  EXPECT_FALSE(subject.pile->anchored);
  EXPECT_DOUBLE_EQ(subject.pile->hp.before, 100.0);
  EXPECT_DOUBLE_EQ(subject.pile->hp.after, 99.0);
  // A unit that survives the crash has -1 here; the test with the fallen target shows 0.
  EXPECT_EQ(subject.pile->dead_value, -1);
  ASSERT_NE(subject.chain, nullptr);
  // The chain entry describes the driven unit. Its pile_more holds the hit it took from behind,
  // while its own pile and chain stay null because it came to rest in a free cell.
  const act::pileup_t& entry = *subject.chain;
  EXPECT_EQ(entry.unit, Id(*imp));
  EXPECT_EQ(entry.area_before, (tovrane::h_rect_t<int>{5, 4, 6, 5}));
  EXPECT_EQ(entry.area_after, imp->area());
  EXPECT_EQ(entry.turn_to, 6);
  EXPECT_TRUE(entry.voices.empty()) << "the quiet record has no pile-up motion";
  ASSERT_NE(entry.pile_more, nullptr);
  EXPECT_EQ(entry.pile_more->unit, Id(*imp));
  EXPECT_FALSE(entry.pile_more->struck);
  EXPECT_EQ(entry.pile, nullptr);
  EXPECT_EQ(entry.chain, nullptr);
  // The crash record refers to the chain entry through a weak pointer, so it names the entry
  // without keeping it alive.
  EXPECT_EQ(subject.pile->entry.lock(), subject.chain);
}

TEST_F(Knockback, AChainEndingAtAWallCrashesTheLastUnitTwice) {
  auto ogre = Foe({17, 4});
  auto imp = Foe({19, 4}, effect_test::kQuiet);
  Knock(player, {ogre}, Row(3));
  // The ogre moves from 17 to 19 and has one cell left, so the imp is due two cells. Cell 20 is
  // free but 21 is wall: it moves one cell and crashes.
  EXPECT_EQ(At(*ogre), (horizontal_t<int>{19, 4}));
  EXPECT_EQ(At(*imp), (horizontal_t<int>{20, 4}));
  // One HP goes to the ogre's impact and one to the wall, which takes the imp from 100 to 98.
  EXPECT_DOUBLE_EQ(imp->hp_raw(), 98.0);
  const std::vector<std::string> lines = Lines6();
  ASSERT_EQ(lines.size(), 7u);
  // The first five lines are the same as for a chain in the open. The wall adds its own line and a
  // second damage line for the imp.
  EXPECT_EQ(lines[5], "[80ffff]hit the wall");
  EXPECT_EQ(lines[6], "[ff8000]Imp[] HP-1");
  const act::pileup_t& entry = *act_order.subjects.front().chain;
  // The imp's crash into the wall is stored in the entry's own pile, and anchored is set because
  // the wall does not yield.
  ASSERT_NE(entry.pile, nullptr);
  EXPECT_EQ(entry.pile->unit, Id(*imp));
  EXPECT_TRUE(entry.pile->struck);
  EXPECT_TRUE(entry.pile->anchored);
  EXPECT_DOUBLE_EQ(entry.pile->hp.after, 98.0);
}

TEST_F(Knockback, APartyUnitAgainstTheWallColoursTheLineAsAFoe) {
  // The ally already stands against the wall and cannot move at all, yet the opening line is still
  // logged before the crash.
  ally->has_area_t::area = {20, 4, 21, 5};
  auto ogre = Foe({19, 4});
  Knock(ogre, {ally}, Row(1));
  EXPECT_EQ(At(*ally), (horizontal_t<int>{20, 4}));
  const std::vector<std::string> lines = Lines6();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[80ffff]Aide[] knocked back");
  // The colour of the wall line is the opposite of the one used for the unit's name: ff8000 here
  // for the ally, and 80ffff in the chain test, where an enemy hits the wall.
  EXPECT_EQ(lines[1], "[ff8000]hit the wall");
  const act::subject_t& subject = act_order.subjects.front();
  ASSERT_NE(subject.pile, nullptr);
  EXPECT_TRUE(subject.pile->anchored);
}

TEST_F(Knockback, AHeldTargetIsPushedAndItsHolderLetsGo) {
  auto ogre = Foe({3, 4});
  // The holder stands in row 3, beside the target's path, so it cannot stop the push.
  auto holder = Foe({3, 3});
  unit::start_hold(*holder, *ogre);
  // The holder is also given the condition of its side of the hug, because the test sees the
  // release by that condition being gone.
  Hold(*holder, kHugging);
  Knock(player, {ogre}, Row(2));
  EXPECT_EQ(At(*ogre), (horizontal_t<int>{5, 4}));
  EXPECT_FALSE(holder->has_condition(kHugging));
}

TEST_F(Knockback, ATargetOnTheUsersCentreStaysAndFacesThree) {
  auto ogre = Foe({8, 4});
  // User and target are the same unit, so there is no direction between them. The push moves
  // nothing and the recorded facing falls back to 3, but the opening line appears all the same.
  Knock(ogre, {ogre}, Row(3));
  EXPECT_EQ(At(*ogre), (horizontal_t<int>{8, 4}));
  EXPECT_EQ(act_order.subjects.front().turn_to, 3);
  EXPECT_EQ(Lines6(), std::vector<std::string>{"[ff8000]Ogre[] flew"});
}

TEST_F(Knockback, AFallenTargetIsPushedAndBlocksALaterOne) {
  auto fallen = Foe({20, 4}, effect_test::kQuiet);
  fallen->set_hp(0.0, false);
  // A fallen unit is no longer in the unit map when the effect starts. It must still take part in
  // the push and be absent again afterwards.
  system.units.erase(fallen->id);
  auto ogre = Foe({17, 4});
  // The order of the targets matters. The fallen unit is handled first and stays at 20 against the
  // wall; the ogre, due to go from 17 to 20, then finds that cell taken and stops at 19.
  Knock(player, {fallen, ogre}, Row(3));
  EXPECT_EQ(At(*ogre), (horizontal_t<int>{19, 4}));
  EXPECT_EQ(At(*fallen), (horizontal_t<int>{20, 4}));
  EXPECT_FALSE(system.units.contains(fallen->id)) << "the stand-in leaves the unit map";
  EXPECT_LT(fallen->hp_raw(), 1.0);
  const act::subject_t& first = act_order.subjects[0];
  ASSERT_NE(first.pile, nullptr);
  EXPECT_EQ(first.pile->doa, act::doa_felled);
  EXPECT_EQ(first.pile->dead_value, 0) << "another camp than the user's";
  const act::subject_t& second = act_order.subjects[1];
  ASSERT_NE(second.chain, nullptr);
  // Although the fallen unit could not give way, the ogre's subject still gets a chain entry for
  // it.
  EXPECT_EQ(second.chain->unit, Id(*fallen));
}

TEST_F(Knockback, CrashDamageBySideAndPassive) {
  // Entries 65 and 67 are left out on purpose, so the player and the common enemy show the default
  // share of 0.01: 2 of 200 HP and 1 of 100.
  Config({{3, 50}, {4, 60}, {66, 0.05}, {68, 0.1}});
  // The loaded configuration is dropped so that the entries just written are read.
  tovrane::btconfig_unload();
  struct case_t {
    const char* name;
    std::shared_ptr<unit::unit_t> target;
    double max_hp;
    double damage;
  };
  // The fixture's player leaves the unit map before the one with 200 HP enters.
  system.units.erase(player->id);
  auto hero = Enter<unit::player_unit_t>(Record(kBigHero, unit::type_bits::player, {20, 4}));
  // The player's HP are kept in the player status and not in the unit, so they are filled up
  // there.
  PlayerStatus().hp = 200.0;
  ally->set_hp(80.0, false);
  auto boss = Foe({20, 4}, unit_test::kEnemy, 0x200);
  auto lifted = Foe({20, 4}, unit_test::kEnemy, 0x200);
  Hold(*lifted, kCrashUp);
  // The two reals are added: 1 + 0.5 - 0.25 gives 1.25, and 12.5 rounds to 12. Multiplying 1.5 by
  // 0.75 would give 11.25 and so 11, which is how this case tells the two apart.
  Hold(*lifted, kCrashDown);
  auto plain = Foe({20, 4});
  const std::vector<case_t> cases = {
      {"the player, entry 65 absent", hero, 200.0, 2.0},
      {"an ally, entry 66", ally, 80.0, 4.0},
      {"a boss, entry 68", boss, 100.0, 10.0},
      {"a boss with passive 7: 10 x 1.25, half to even", lifted, 100.0, 12.0},
      {"an enemy, entry 67 absent", plain, 100.0, 1.0},
  };
  auto pusher = Foe({18, 4});
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // All the targets were made in the same cell. They are parked at (1, 1) first, and then only
    // the one under test is set against the wall.
    for (const case_t& other : cases) other.target->has_area_t::area = {1, 1, 2, 2};
    c.target->has_area_t::area = {20, 4, 21, 5};
    act_order.subjects.clear();
    ASSERT_DOUBLE_EQ(c.target->max_hp(), c.max_hp);
    const double before = c.target->hp_raw();
    // The target at x 20 has no free cell behind it, so the whole loss comes from the wall.
    Knock(pusher, {c.target}, Row(1));
    EXPECT_DOUBLE_EQ(before - c.target->hp_raw(), c.damage);
  }
}

TEST_F(Knockback, TheTurnAboutTurnsEveryTargetWithASubject) {
  auto moved = Foe({3, 4});
  moved->dir = 2;
  auto stuck = Foe({20, 4});
  // The last argument switches the turn on. The first unit travels two cells and faces 6, while
  // the one against the wall does not move and gets 0. Both the unit's dir and the subject's
  // turn_to receive the value.
  Knock(player, {moved, stuck}, Row(2, 0, 1));
  EXPECT_EQ(At(*moved), (horizontal_t<int>{5, 4}));
  EXPECT_EQ(moved->dir, 6);
  EXPECT_EQ(act_order.subjects[0].turn_to, 6);
  EXPECT_EQ(stuck->dir, 0);
  EXPECT_EQ(act_order.subjects[1].turn_to, 0);
}

TEST_F(Knockback, RefusedTargetsStayAndLogNothing) {
  struct case_t {
    const char* name;
    std::int32_t master;
    std::int32_t result;
    bool unpushable;
    bool holds;
    bool recorded;
  };
  const std::vector<case_t> cases = {
      {"missed", unit_test::kEnemy, 1, false, false, false},
      {"inert", kInert, 2, false, false, false},
      {"passive 136", unit_test::kEnemy, 2, true, false, false},
      {"hug-bound", unit_test::kEnemy, 2, false, true, false},
      {"a crash record already", unit_test::kEnemy, 2, false, false, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    act_order.subjects.clear();
    act_order.suborders.clear();
    auto target = Foe({5, 4}, c.master);
    if (c.unpushable) Hold(*target, kUnpushable);
    auto held = Foe({6, 6});
    // In this case the target itself holds another unit, which forbids the push. A target that is
    // being held can be pushed, as the test with the holder shows.
    if (c.holds) unit::start_hold(*target, *held);
    // The crash record hangs on the player's subject but names the target. A record anywhere in
    // the order with the target's id is enough to refuse a second push.
    if (c.recorded) {
      act_order.subjects.push_back(Subject(*player));
      act_order.subjects.back().pile = std::make_unique<act::pile_record_t>();
      act_order.subjects.back().pile->unit = Id(*target);
    }
    Knock(player, {target}, Row(3), c.result);
    EXPECT_EQ(At(*target), (horizontal_t<int>{5, 4}));
    // Not even the opening line may appear for a refused target.
    EXPECT_TRUE(Lines6().empty());
    // Both units are removed so that the next case finds the row free again.
    system.units.erase(target->id);
    system.units.erase(held->id);
  }
}

TEST_F(Knockback, TheJudgePutsEveryUnitBack) {
  auto ogre = Foe({3, 7});
  auto imp = Foe({5, 7}, effect_test::kQuiet);
  const info::skillinf_t row = Row(3);
  // The lambda reads the positions afresh at each call, so the stored list can be compared with
  // the state after a judgement.
  const auto places = [&] { return std::vector<horizontal_t<int>>{At(*ally), At(*ogre), At(*imp), At(*player)}; };
  const std::vector<horizontal_t<int>> before = places();
  // The judge tries the push on the real units and has to undo it, which is why the positions are
  // compared after results of 0 as well as after 1.
  EXPECT_EQ(logic::judge_knockback(*ogre, *imp, row, 0), 0) << "an enemy user is not judged";
  EXPECT_EQ(logic::judge_knockback(*ally, *ogre, row, 0), 0) << "nothing watched";
  EXPECT_EQ(places(), before);
  // The user, target and row stay the same as in the call before; the two conditions on the player
  // alone turn the result from 0 to 1. kArmed supplies the attack whose reach is measured.
  Hold(*player, kWatched);
  Hold(*player, kArmed);
  EXPECT_EQ(logic::judge_knockback(*ally, *ogre, row, 0), 1) << "a pushed unit leaves the player's reach";
  EXPECT_EQ(places(), before);
}

}  // namespace knockback_test
