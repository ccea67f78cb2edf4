// The shared effect helpers: unit values by stat index for both sides, the gauge and HP change
// records, a multi-cell unit's corner moved under its figure, and the kind-5 trap test with its
// memo.
#include "battle/logic/effect/helpers/stat_values.h"

#include <cmath>

#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/effect/helpers/display_changes.h"
#include "battle/logic/effect/helpers/moved_units.h"
#include "battle/logic/effect/helpers/relocation.h"
#include "battle/logic/effect/helpers/trap_kind5.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/stratum/hand_map.h"
#include "data/state/tables/value_stores.h"

namespace stat_values_test {

using namespace effect_test;

namespace {

// The numbers set here are picked so that current values and maxima differ: MP 30 of 40, gauge
// 2.5. A mix-up of two indices then shows as a wrong number in the tests below.
class StatValues : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    tovrane::data::set_ivalue(14, 40);  // the MP maximum
    PlayerStatus().mp = 30;
    PlayerStatus().gauge = 2.5f;
  }
  // What index k (1-13, 28) reads of the snapshot's own side, by the table of the rules.
  static double Own(const logic::status_snapshot_t& s, std::int32_t k) {
    // The zeros for a non-player hold for the enemy used with this table, not for an ally: an
    // ally's snapshot reads the player's TP at 12 and its maximum at 8, so Own must not be called
    // with one.
    const bool is_player = s.unit->type & unit::type_bits::player;
    switch (k) {
      // Index k reads slot k - 1, base plus bonus: for the player's index 2 that is 11 + 1 = 12.
      case 1: case 2: case 3: case 4: return s.status[k - 1] + s.bonus_status[k - 1];
      case 5: return s.unit->natural_max_hp();
      case 6: return s.max_hp;
      case 7: return is_player ? 40.0 : 0.0;
      case 8: return is_player ? 50.0 : 0.0;
      case 9: return is_player ? unit::player_gauge_max() : 0.0;
      case 10: return logic::current_hp_of(s);
      case 11: return is_player ? 30.0 : 0.0;
      case 12: return is_player ? 5.0 : 0.0;
      case 13: return is_player ? 2.5 : 0.0;
      // Callers pass only 1-13 and 28, so this branch stands for 28.
      default: return s.unit->level();
    }
  }
};

TEST_F(StatValues, EveryIndexReadsItsSideAndTheRestGiveTheDefault) {
  const auto enemy = Npc(unit_test::kEnemy, 42.0);
  enemy->stored_level = 7;
  auto p = Snap(player);
  auto e = Snap(enemy);
  p->status = {100.0, 11.0, 12.0, 13.0};
  p->bonus_status = {0.0, 1.0, 2.0, 3.0};
  e->status = {90.0, 21.0, 22.0, 23.0};
  // No expected reading equals -7.25, so a default can't pass for a real value. Indices 0, 27 and
  // 29 must give it here; 27 gets a meaning only in source_stat_value.
  constexpr double kDefault = -7.25;
  // Each snapshot takes a turn as the own side, so the zeros of the enemy are checked in both
  // halves of the index range.
  for (const auto& [s, o, name] : {std::tuple{p.get(), e.get(), "player, enemy"}, std::tuple{e.get(), p.get(), "enemy, player"}}) {
    for (std::int32_t index = 0; index <= 29; ++index) {
      SCOPED_TRACE(std::string(name) + ", index " + std::to_string(index));
      double expected = kDefault;
      if ((index >= 1 && index <= 13) || index == 28) expected = Own(*s, index);
      // 14-26 repeat 1-13 for the other side, shifted by 13: 23 is the other's current HP (10), 24
      // its MP (11), 25 its TP (12).
      if (index >= 14 && index <= 26) expected = Own(*o, index - 13);
      EXPECT_EQ(logic::stat_value(*s, *o, index, kDefault), expected);
    }
  }
  // Own takes index 10 from current_hp_of, so the loop can't catch an error in that function;
  // these two literals can. The enemy reads 42 although its status[0] is 90, so its current HP
  // does not come from the status list.
  EXPECT_EQ(logic::stat_value(*e, *p, 23, 0.0), 100.0) << "the player's HP held at its cap";
  EXPECT_EQ(logic::stat_value(*p, *e, 23, 0.0), 42.0);
  EXPECT_EQ(logic::stat_value(*p, *e, -1, kDefault), kDefault);
}

TEST_F(StatValues, AValetSharesTheTpButHasNoOtherPartyValue) {
  auto a = Snap(ally);
  EXPECT_EQ(logic::stat_value(*a, *a, 12, -1.0), 5.0);
  EXPECT_EQ(logic::stat_value(*a, *a, 8, -1.0), 50.0);
  // The MP reads 0 rather than the default -1: a known index that has no value for this unit is
  // not the same as an unknown index.
  EXPECT_EQ(logic::stat_value(*a, *a, 11, -1.0), 0.0);
  EXPECT_FALSE(logic::write_stat_value(*a, 24, 9.0));
  // The result is false here too, yet the TP goes from 5 to 9. A false return therefore doesn't
  // mean that nothing was written.
  EXPECT_FALSE(logic::write_stat_value(*a, 25, 9.0));
  EXPECT_EQ(unit::player_tp(), 9);
  EXPECT_EQ(unit::player_mp(), 30) << "only the TP";
}

TEST_F(StatValues, TheHpWriteKeepsTheEntrysCapAndRereadsItWhenAsked) {
  const auto enemy = Npc(unit_test::kEnemy, 42.0);
  auto e = Snap(enemy);
  // A cap set on the snapshot alone makes it visible which maximum the write hands on.
  e->max_hp = 60.0;
  EXPECT_TRUE(logic::write_stat_value(*e, 23, 55.0));
  EXPECT_EQ(enemy->writes.back().maximum, 60.0);
  EXPECT_EQ(e->max_hp, 60.0) << "taken: not read again";
  // 75 exceeds the snapshot's 60, which is what triggers the new read; the 55 before it stayed
  // under the cap and left it alone.
  EXPECT_TRUE(logic::write_stat_value(*e, 23, 75.0));
  EXPECT_EQ(e->max_hp, enemy->max_hp()) << "above the cap: read again";
  EXPECT_FALSE(logic::write_stat_value(*e, 24, 3.0));
  EXPECT_EQ(unit::player_mp(), 30);
}

TEST_F(StatValues, TheSourceMaximumBelongsToTheTargetIndex) {
  const tovrane::info::skillinf_t row = SkillRow(0x13800020, 3).Row();
  auto user = Snap(ally);
  auto p = Snap(player);
  auto e = Snap(Npc(unit_test::kEnemy, 42.0));
  const auto action = Effect<logic::nothing_t>(row, *user);
  // Source index 27 has no value of its own: the index being written selects which maximum of the
  // target is meant, 23 the HP, 24 the MP and 25 the TP.
  EXPECT_EQ(logic::source_stat_value(*action, *e, 27, 23, -1.0), e->max_hp);
  EXPECT_EQ(logic::source_stat_value(*action, *p, 27, 24, -1.0), 40.0);
  EXPECT_EQ(logic::source_stat_value(*action, *p, 27, 25, -1.0), 50.0);
  EXPECT_EQ(logic::source_stat_value(*action, *e, 27, 25, -1.0), -1.0) << "not the player";
  // 10 is the own-side number of the current HP. It selects no maximum here, unlike its other-side
  // form 23.
  EXPECT_EQ(logic::source_stat_value(*action, *p, 27, 10, -1.0), -1.0);
  EXPECT_EQ(logic::source_stat_value(*action, *p, 25, 0, -1.0), 5.0) << "other indices read as the user's";
}

TEST_F(StatValues, GaugeRecordsKeepTheFirstValueAndAddTheChanges) {
  auto p = Snap(player);
  act::subject_t subject(*player);
  // The arguments after the index run: value after, change, value before. So the TP goes 5 to 8
  // and then 8 to 6.
  logic::record_stat_change(subject, *p, 25, 8.0, 3.0, 5.0, false);
  logic::record_stat_change(subject, *p, 25, 6.0, -2.0, 8.0, false);
  logic::record_stat_change(subject, *p, 24, 35.0, 5.0, 30.0, false);
  ASSERT_TRUE(subject.resources);
  const act::resource_record_t& r = *subject.resources;
  // The field names don't say what they hold: present is the value before the first change, first
  // the latest value, second the maximum, spare the summed change. For the TP that is 5, 6, 50 and
  // 3 - 2 = 1.
  EXPECT_EQ(std::vector<std::int32_t>({r.tp.present, r.tp.first, r.tp.second, r.tp.spare}),
            std::vector<std::int32_t>({5, 6, 50, 1}));
  // The MP is kept under consumed, in the same layout: 30 before, 35 after, maximum 40, change 5.
  EXPECT_EQ(std::vector<std::int32_t>({r.consumed.present, r.consumed.first, r.consumed.second, r.consumed.spare}),
            std::vector<std::int32_t>({30, 35, 40, 5}));
  EXPECT_EQ(r.dp.present, act::unset_word);
  // The change is asked for by the own-side index 12, though it was recorded under 25.
  EXPECT_EQ(logic::gauge_change_of(subject, 12), 1.0);
  EXPECT_FALSE(subject.hp);
}

TEST_F(StatValues, AnHpRecordBelowOneMarksTheSubjectFallenAndTheFlagHoldsTheAmount) {
  const auto enemy = Npc(unit_test::kEnemy, 42.0);
  auto e = Snap(enemy);
  act::subject_t subject(*enemy);
  logic::record_stat_change(subject, *e, 23, 30.0, -12.0, 42.0, false);
  EXPECT_EQ(subject.doa, act::doa_alive);
  // The second record keeps the 42 of the first and adds its change: -12 - 29.5 = -41.5. The value
  // 0.5 is above zero but below one whole point, which already counts as fallen.
  logic::record_stat_change(subject, *e, 23, 0.5, -29.5, 30.0, true);
  ASSERT_TRUE(subject.hp);
  EXPECT_EQ(subject.hp->before, 42.0);
  EXPECT_EQ(subject.hp->after, 0.5);
  EXPECT_EQ(subject.hp->change, -41.5);
  EXPECT_TRUE(subject.hp->show_requested);
  EXPECT_EQ(subject.doa, act::doa_felled);
  act::subject_t other(*enemy);
  // This form takes the snapshot first and no value before. The 42 it records fits both the unit's
  // HP and 10 + 32.
  logic::record_hp_change(*e, other, 10.0, -32.0);
  EXPECT_EQ(other.hp->before, 42.0);
  EXPECT_EQ(other.doa, act::doa_alive);
}

TEST_F(StatValues, TheSubjectOfAUnitIsFoundOrAppended) {
  const auto enemy = Npc(unit_test::kEnemy, 42.0);
  act_order.subjects.emplace_back(*player);
  // Addresses are compared, so the caller must get the stored subject itself; a copy would lose
  // what is later recorded on it.
  EXPECT_EQ(&logic::subject_for_unit(act_order, *player), &act_order.subjects[0]);
  act::subject_t& added = logic::subject_for_unit(act_order, *enemy);
  ASSERT_EQ(act_order.subjects.size(), 2u);
  EXPECT_EQ(added.unit, enemy->id);
}

// ---- relocation ----

class Relocation : public EffectTest {
 protected:
  std::shared_ptr<HpUnit> Big() {
    auto big = Npc(kQuiet, 50.0);
    // Right and bottom are exclusive, so this covers columns 3-4 and rows 4-5. The qualified name
    // reaches the field, since the unit also has an area() function.
    big->has_area_t::area = {3, 4, 5, 6};
    big->size = 2;
    return big;
  }
  std::vector<tovrane::h_rect_t<int>> told;
  // The callback stores each old area it is given, so an empty list proves that nobody was told of
  // a move. It captures the fixture and must not outlive the test.
  logic::relocated_t Teller() {
    return [this](unit::unit_t&, const tovrane::h_rect_t<int>& old_area) { told.push_back(old_area); };
  }
};

TEST_F(Relocation, AOneCellUnitIsNeverRelocated) {
  const auto small = Npc(kQuiet, 50.0, 0x100, {3, 4});
  const auto before = small->has_area_t::area;
  EXPECT_FALSE(logic::relocate_unit(*small, {7.0f, 9.0f}, Teller()));
  EXPECT_EQ(small->has_area_t::area, before);
  EXPECT_TRUE(told.empty());
}

TEST_F(Relocation, ACornerMovesToTheCellNearestTheFigureAndTheOldAreaIsTold) {
  // The cells are tried row by row: (3,4), (4,4), (3,5), (4,5). The one nearest the figure becomes
  // the new top left corner and the size stays. For (3.1, 5.0) the cell (3,5) is 0.1 away, giving
  // {3, 5, 5, 7}.
  const struct {
    tovrane::stratum::grid_fpoint figure;
    tovrane::h_rect_t<int> area;
  } cases[] = {
      {{3.1f, 5.0f}, {3, 5, 5, 7}},  // nearest the third cell
      {{3.9f, 5.2f}, {4, 5, 6, 7}},  // the fourth
      {{3.5f, 4.5f}, {3, 4, 5, 6}},  // all four tie: the first stays
  };
  for (const auto& c : cases) {
    const auto big = Big();
    told.clear();
    const bool moved = logic::relocate_unit(*big, c.figure, Teller());
    EXPECT_EQ(big->has_area_t::area, c.area);
    // The result and the callback must agree: both report a move, or neither does, as in the tie.
    EXPECT_EQ(moved, !told.empty());
    if (moved) {
      EXPECT_EQ(told, (std::vector<tovrane::h_rect_t<int>>{{3, 4, 5, 6}}));
    }
  }
  const auto big = Big();
  EXPECT_FALSE(logic::relocate_unit(*big, {NAN, 5.0f}, Teller())) << "no figure";
  // Its sides of INT32_MAX cells would make a scan of some 4.6e18 cells, so the refusal has to
  // come before the loop.
  big->has_area_t::area = {0, 0, INT32_MAX, INT32_MAX};
  EXPECT_FALSE(logic::relocate_unit(*big, {5.0f, 5.0f}, Teller())) << "a damaged area is not scanned";
}

TEST_F(Relocation, TheActActionTakesTheNewAreaWhereItKeepsTheUnit) {
  const auto user = Big();
  const auto target = Big();
  const auto bystander = Big();
  // The three units take the three routes: the action's user, one of its subjects, and a unit in
  // neither role, which gets an entry in followers.
  act_order.user.unit = static_cast<tovrane::gameid::UNIT_ID>(user->id);
  act_order.subjects.emplace_back(*target);
  logic::relocate_unit_in_act(act_order, *user, {3.1f, 5.0f});
  logic::relocate_unit_in_act(act_order, *target, {3.9f, 5.2f});
  logic::relocate_unit_in_act(act_order, *bystander, {3.1f, 5.0f});
  EXPECT_EQ(act_order.user_area, (tovrane::h_rect_t<int>{3, 5, 5, 7}));
  EXPECT_EQ(act_order.subjects[0].area_after, (tovrane::h_rect_t<int>{4, 5, 6, 7}));
  const auto& moves = act_order.followers.at(static_cast<tovrane::gameid::UNIT_ID>(bystander->id));
  EXPECT_EQ(moves.area_before, (tovrane::h_rect_t<int>{3, 4, 5, 6}));
  EXPECT_EQ(moves.area_after, (tovrane::h_rect_t<int>{3, 5, 5, 7}));
  // By now the area is {3, 5, 5, 7}, and of its cells (4,6) is nearest to (4.9, 6.9). The
  // reference moves sees the new values because the second move updates the same entry.
  logic::relocate_unit_in_act(act_order, *bystander, {4.9f, 6.9f});
  EXPECT_EQ(moves.area_before, (tovrane::h_rect_t<int>{3, 4, 5, 6})) << "an entry keeps its first area";
  EXPECT_EQ(moves.area_after, (tovrane::h_rect_t<int>{4, 6, 6, 8}));
  // The list holds one weak reference per move, not per unit, in order of the moves: the bystander
  // stands in it twice.
  ASSERT_EQ(logic::moved_unit_list().size(), 4u);
  EXPECT_EQ(logic::moved_unit_list()[0].lock(), user);
  EXPECT_EQ(logic::moved_unit_list()[3].lock(), bystander);
}

// ---- the kind-5 trap ----

class GuardTrap : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    // The open cells are columns 1-7 and rows 1-6, so the trap positions used below lie inside the
    // walls. A failed assertion here keeps the test body from running.
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"#########", "#1111111#", "#1111111#", "#1111111#",
                                                             "#1111111#", "#1111111#", "#1111111#", "#########"}));
  }
  // As a member it is built before SetUp lays the floor and destroyed after TearDown.
  test_support::GridGlobalsGuard globals_;
};

TEST_F(GuardTrap, OnlyAOneCellRectangleOverTheTrapAnswersTrue) {
  FloorObject<unit::ltrap_t>(kGuardTrap, {4, 5});
  FloorObject<unit::ltrap_t>(kOtherTrap, {6, 5});
  // It has the same id as the real trap but another object type, so an id match alone is not
  // enough for a true answer.
  FloorObject(kGuardTrap, {2, 2});  // not a trap object
  EXPECT_TRUE(logic::trap_kind5_at(system, {4, 5, 5, 6}));
  EXPECT_FALSE(logic::trap_kind5_at(system, {3, 4, 5, 6})) << "2 x 2 over the trap";
  EXPECT_FALSE(logic::trap_kind5_at(system, {6, 5, 7, 6})) << "a trap of kind 3";
  EXPECT_FALSE(logic::trap_kind5_at(system, {2, 2, 3, 3}));
  EXPECT_FALSE(logic::trap_kind5_at(system, {5, 5, 6, 6}));
}

TEST_F(GuardTrap, TheMemoAsksAgainOnlyWhenTheUnitsCellChanged) {
  const auto trap = FloorObject<unit::ltrap_t>(kGuardTrap, {4, 5});
  const auto walker = Npc(kQuiet, 50.0, 0x100, {4, 5});
  auto snapshot = Snap(walker);
  logic::trap_kind5_memo memo;
  EXPECT_TRUE(memo.at(system, *snapshot));
  // The trap is taken out of the cells behind the memo's back; only a fresh search would notice
  // it.
  system.cells.erase_id(trap->id);
  EXPECT_TRUE(memo.at(system, *snapshot)) << "the same cell: the answer kept";
  // The snapshot is the same object as before, so the memo must compare the cell of the live unit
  // behind it.
  walker->has_area_t::area = {5, 5, 6, 6};
  EXPECT_FALSE(memo.at(system, *snapshot));
  // The kept answer can be stale both ways: true after a trap is gone, and false after one appears
  // under a unit that stands still. Code that adds or removes traps must not expect the same memo
  // to notice.
  FloorObject<unit::ltrap_t>(kGuardTrap, {5, 5});
  EXPECT_FALSE(memo.at(system, *snapshot)) << "kept until the unit moves";
}

}  // namespace
}  // namespace stat_values_test
