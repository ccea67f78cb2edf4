// The warp: the party joining the targets, the destination by mode (the distance partition, the
// widening rings, the pick on the warp stream), the log line variants and the usability judge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/effect/classes/movement_effects.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/stratum/hand_map.h"
#include "battle/unit/enemy_unit.h"
#include "data/state/tables/floor_streams.h"

namespace warp_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace data = tovrane::data;
namespace info = tovrane::info;
namespace act = tovrane::battle::act;
using logic_test::SkillRow;
using tovrane::horizontal_t;

// A walker enemy (record kind 1: no cell under another unit) and a condition of flag byte 0x33
// bit 0x80.
enum : std::int32_t { kWalker = 70, kFlagged = 0x24000600 };

std::string WarpTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(unit_test::kAlly)).String("Aide");
  text.Key(std::to_string(unit_test::kEnemy)).String("Ogre");
  text.Key(std::to_string(kWalker)).String("Ogre");
  text.Close();
  text.Key("2").OpenObject();
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
           {136, "<unit> vanished"}, {137, "<unit> warped"}, {155, "<unit> slipped"}, {219, "<unit> leapt"}}) {
    text.Key(std::to_string(id)).String(line);
  }
  text.Close();
  return text.Bytes();
}

// Puts the hero at (2, 4), the aide at (2, 5) and a walker enemy at (10, 4) in one open room.
// Tests lay traps or blockers around the walker, run the effect and read the new position from the
// unit's area. The positions in the tests are absolute, so moving a unit here breaks their
// expected cells.
class Warp : public effect_test::EffectTest {
 protected:
  std::vector<test_support::FldRecord> ExtraMasters() const override {
    return {UnitRecord(kWalker, 100.0f).Set(12, 1)};
  }
  void SetUp() override {
    EffectTest::SetUp();
    // The texts and both tables are written before the cached copies are dropped, so the next
    // lookup reads this test's data and not what an earlier test loaded.
    WriteLoose("data/btText.dat", WarpTexts());
    tovrane::invalidate_bt_text();
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kFlagged, 204, 0)}));
    WriteTable("btCondition",
               test_support::Fld1(54, {test_support::FldRecord(54).Set(0, kFlagged).Set<std::uint8_t>(51, 0x80)}));
    tovrane::master_table<info::passiveinf_t>().reset();
    tovrane::master_table<info::conditioninf_t>().reset();
    // A 20 x 7 room.
    std::vector<std::string> rows(9, std::string(22, '1'));
    // The border becomes wall, which leaves x from 1 to 20 and y from 1 to 7 open. The tests rely
    // on the far edge: (19, 4) and (20, 7) must both be floor.
    for (std::string& row : rows) row.front() = row.back() = '#';
    rows.front() = rows.back() = std::string(22, '#');
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, rows));
    // Areas are left, top, right, bottom with the far edges excluded, so {2, 4, 3, 5} is the
    // single cell (2, 4).
    player->has_area_t::area = {2, 4, 3, 5};
    ally->has_area_t::area = {2, 5, 3, 6};
    enemy = MakeEnemy(3, kWalker);
    enemy->has_area_t::area = {10, 4, 11, 5};
    enemy->dir = 4;
  }
  // The line variant comes before the mode: Row(3, 1) is variant 3 in mode 1. The tests with
  // kind-4 traps use mode 2.
  info::skillinf_t Row(std::int32_t line_variant, std::int32_t mode, std::uint8_t flags = 0) const {
    return SkillRow(0x13000700, 7)
        .Set<std::int32_t>(0x20, line_variant)
        .Set<std::int32_t>(0x24, mode)
        .Set<std::uint8_t>(0x55, flags)
        .Row();
  }
  // The unit warps itself.
  bool WarpSelf(const std::shared_ptr<unit::unit_t>& who, const info::skillinf_t& row) {
    // One snapshot serves as both user and target, which is what makes this a self-warp. The
    // subject is appended to the shared act order, so a test that warps repeatedly clears the list
    // between cases.
    auto self = Snap(who);
    auto effect = Effect<logic::warp_t>(row, *self);
    act_order.subjects.push_back(Subject(*who));
    return effect->apply_to_target(act_order.subjects.back(), *self);
  }
  std::shared_ptr<unit::ltrap_t> Kind4Trap(horizontal_t<int> at) {
    return FloorObject<unit::ltrap_t>(effect_test::kKind4, at);
  }
  // Picks out the show_log_t<3> orders in the order they were queued and skips every other kind.
  // The wide text is converted to UTF-8 so it can be compared with plain literals.
  std::vector<std::string> Lines3() const {
    std::vector<std::string> lines;
    for (const auto& suborder : act_order.suborders) {
      if (const auto* line = dynamic_cast<const act::show_log_t<3>*>(suborder.get())) {
        const tovrane::u8string_t text = tovrane::wstring_to_u8string(line->text);
        lines.emplace_back(reinterpret_cast<const char*>(text.c_str()));
      }
    }
    return lines;
  }
  // The top left corner is enough to name the cell because the units here cover one cell each.
  static horizontal_t<int> At(const unit::unit_t& u) { return {u.area().left, u.area().top}; }

  test_support::GridGlobalsGuard globals_;
  std::shared_ptr<unit::enemy_unit_t> enemy;
};

TEST_F(Warp, APartyTargetBringsTheLivingPartyInOrderAndTheAlliesLandBesideThePlayer) {
  auto ally2 = MakeAlly(2, unit_test::kAlly, {2, 6});
  ally2->has_area_t::area = {2, 6, 3, 7};
  const info::skillinf_t row = Row(0, 1);
  auto hero = Snap(player);
  auto effect = Effect<logic::warp_t>(row, *hero);
  logic::snapshot_list_t targets;
  // The targets go in out of order and without the first ally. before_compute must add the missing
  // member and sort the list to player, ally, ally2.
  targets.push_back(Snap(ally2));
  targets.push_back(Snap(player));
  ASSERT_TRUE(effect->before_compute(targets));
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_EQ(targets[0]->unit, player);
  EXPECT_EQ(targets[1]->unit, ally);
  EXPECT_EQ(targets[2]->unit, ally2);

  data::warp_stream().set_state(0x2545F491u);
  // Subjects are queued in the order of the targets, so index i means the same unit in both lists.
  // The area_after check below depends on this, with 1 for ally and 2 for ally2.
  for (const auto& target : targets) act_order.subjects.push_back(Subject(*target->unit));
  for (std::size_t i = 0; i < targets.size(); ++i) {
    ASSERT_TRUE(effect->apply_to_target(act_order.subjects[i], *targets[i]));
  }
  // The player is applied first, so the allies are measured from the cell it warped to, not from
  // (2, 4).
  const horizontal_t<int> hero_cell = At(*player);
  EXPECT_NE(hero_cell, (horizontal_t<int>{2, 4}));
  const std::shared_ptr<unit::unit_t> first = ally, second = ally2;
  for (const auto& member : {first, second}) {
    const horizontal_t<int> cell = At(*member);
    // The distance is the larger of the two offsets: 2 across and 1 down counts as 2 and passes, 3
    // across fails. The exact cell is left open.
    EXPECT_LE(std::max(std::abs(cell.x - hero_cell.x), std::abs(cell.y - hero_cell.y)), 2) << cell.x << "," << cell.y;
    EXPECT_EQ(act_order.subjects[member == ally ? 1 : 2].area_after, member->area());
  }
}

TEST_F(Warp, KindFourTrapsKeepTheFarthestBand) {
  struct case_t {
    std::vector<std::int32_t> distances;
    std::int32_t kept;
  };
  // Each distance is counted in columns from x = 10. With traps at 2, 5 and 9 the enemy must land
  // on x = 19; with 2 and 5, on x = 15; a lone trap at 1 is still taken, giving x = 11.
  for (const case_t& c : std::vector<case_t>{{{2, 5, 9}, 9}, {{2, 5}, 5}, {{1}, 1}}) {
    SCOPED_TRACE(c.kept);
    // The previous case moved the enemy, so it goes back to the cell the distances are counted
    // from.
    enemy->has_area_t::area = {10, 4, 11, 5};
    act_order.subjects.clear();
    std::vector<std::int32_t> laid;
    for (const std::int32_t d : c.distances) laid.push_back(Kind4Trap({10 + d, 4})->id);
    ASSERT_TRUE(WarpSelf(enemy, Row(0, 2)));
    EXPECT_EQ(At(*enemy), (horizontal_t<int>{10 + c.kept, 4}));
    // A trap left behind would compete in the next case: the one at distance 9 would beat the 5
    // expected there.
    for (const std::int32_t id : laid) system.remove_floor_object(id);
  }
}

TEST_F(Warp, AnOccupiedCandidateGivesWayToTheNearestRing) {
  Kind4Trap({16, 4});
  auto blocker = MakeEnemy(3);
  blocker->has_area_t::area = {16, 4, 17, 5};
  data::warp_stream().set_state(99u);
  ASSERT_TRUE(WarpSelf(enemy, Row(0, 2)));
  const horizontal_t<int> cell = At(*enemy);
  // Exactly 1 is required: 0 would put the enemy on the blocker, and 2 would mean the first ring
  // was skipped though it has free cells. Any of the neighbours will do, so the check doesn't
  // depend on the draw.
  EXPECT_EQ(std::max(std::abs(cell.x - 16), std::abs(cell.y - 4)), 1) << cell.x << "," << cell.y;
}

TEST_F(Warp, TheTargetStaysWhenEveryRingCellIsBlockedAndItsOwnCellIsAmongThem) {
  // A one-cell pocket: the trap's cell is walled off, the target stands beside it.
  std::vector<std::string> rows = {"#####", "#1#2#", "#####"};
  ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, rows));
  // The hero and the aide stand on cells outside this 5 x 3 floor, so the unit list is emptied and
  // only the enemy is put back.
  system.units.clear();
  system.units[enemy->id] = enemy;
  enemy->has_area_t::area = {1, 1, 2, 2};
  Kind4Trap({3, 1});
  auto blocker = MakeEnemy(3);
  blocker->has_area_t::area = {3, 1, 4, 2};
  // The warp still returns true although no cell could be used; only the position shows that the
  // enemy stayed.
  ASSERT_TRUE(WarpSelf(enemy, Row(0, 2)));
  EXPECT_EQ(At(*enemy), (horizontal_t<int>{1, 1}));
}

TEST_F(Warp, FiveCandidatesPickTheStreamValueShiftedOnce) {
  // All five cells are 10 columns away and at most 3 rows off, so by the larger offset they tie at
  // 10 and all stay in the draw. They are written row by row, which makes the index here match the
  // effect's candidate index.
  const std::vector<horizontal_t<int>> cells = {{20, 1}, {20, 2}, {20, 3}, {20, 5}, {20, 7}};
  for (const horizontal_t<int> cell : cells) Kind4Trap(cell);
  data::warp_stream().set_state(0x1234567u);
  // A second generator with the same seed predicts the draw without advancing the stream the
  // effect uses.
  tovrane::Xorshift::xorshift_t<32> copy(0x1234567u);
  const std::uint32_t value = copy.next();
  ASSERT_TRUE(WarpSelf(enemy, Row(0, 2)));
  // The traps are listed by cell, row by row.
  EXPECT_EQ(At(*enemy), cells[(value >> 1) % 5]);
  // Equal states show that the warp took one draw from the stream and no more.
  EXPECT_EQ(data::warp_stream().state(), copy.state());
}

TEST_F(Warp, SelfWarpLinesFollowTheVariantAndTheFlag) {
  struct case_t {
    bool enemy_user;
    std::uint8_t flags;
    std::string line;
  };
  for (const case_t& c : std::vector<case_t>{{true, 0, "[ff8000]Ogre[] leapt"},
                                             {true, 0x02, "[ff8000]Ogre[] vanished"},
                                             {false, 0x02, "[80ffff]Aide[] warped"}}) {
    act_order.suborders.clear();
    act_order.subjects.clear();
    ASSERT_TRUE(WarpSelf(c.enemy_user ? std::static_pointer_cast<unit::unit_t>(enemy) : ally, Row(3, 1, c.flags)));
    EXPECT_EQ(Lines3(), std::vector<std::string>{c.line});
  }
}

TEST_F(Warp, AnEnemyThatWarpsHidesItsMarkerUntilMomentSix) {
  ASSERT_TRUE(WarpSelf(enemy, Row(0, 1)));
  bool hidden = false, held = false;
  for (const auto& suborder : act_order.suborders) {
    if (const auto* hide = dynamic_cast<const act::hide_marker_t*>(suborder.get())) {
      // The effect made in WarpSelf is gone by now, so an owner that has not expired must be kept
      // alive by something that outlives it. The result is assigned, not accumulated, so the last
      // hide order decides.
      hidden = hide->unit == static_cast<tovrane::gameid::UNIT_ID>(enemy->id) && !hide->owner.expired();
    }
    held = held || dynamic_cast<const act::discard_object_t<6>*>(suborder.get()) != nullptr;
  }
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(held);
}

TEST_F(Warp, RefusalsChangeNothing) {
  auto self = Snap(enemy);
  const info::skillinf_t row = Row(0, 1);
  auto effect = Effect<logic::warp_t>(row, *self);
  // The second argument marks the subject as a miss, which is refused before the snapshot is
  // marked as evaded.
  act::subject_t missed = Subject(*enemy, 1);
  EXPECT_FALSE(effect->apply_to_target(missed, *self));
  self->evaded = true;
  // This subject would be accepted by itself, so the refusal can only come from the evaded
  // snapshot.
  act::subject_t hit = Subject(*enemy);
  EXPECT_FALSE(effect->apply_to_target(hit, *self));
  EXPECT_FALSE(effect->is_hit(*self));
  EXPECT_EQ(At(*enemy), (horizontal_t<int>{10, 4}));
}

TEST_F(Warp, TheJudgeByCamp) {
  const info::skillinf_t row = Row(0, 1);
  auto ally2 = MakeAlly(2);
  struct case_t {
    const char* name;
    unit::unit_t* user;
    unit::unit_t* candidate;
    double candidate_hp;
    double player_hp;
    std::int32_t expected;
  };
  const std::vector<case_t> cases = {
      {"same camp, candidate dying", ally.get(), ally2.get(), 5.0, 100.0, 0},
      {"two allies, player dying", ally.get(), ally2.get(), 80.0, 5.0, 0},
      {"same camp, all well", ally.get(), ally2.get(), 80.0, 100.0, 2},
      {"enemy at the party", enemy.get(), ally.get(), 80.0, 100.0, 0},
      {"ally at an enemy, player well", ally.get(), enemy.get(), 100.0, 100.0, 0},
      {"ally at an enemy, player dying", ally.get(), enemy.get(), 100.0, 5.0, 0},
  };
  // The same pair is judged 0 in the table below with the player well and unflagged, so the
  // condition alone accounts for the 2.
  Hold(*player, kFlagged);
  player->set_hp(100.0, false);
  EXPECT_EQ(logic::judge_warp(*ally, *enemy, row, 0), 2) << "the player holds a flagged condition";
  // The flagged condition has to be gone before the table runs, or it would still influence the
  // cases that expect 0.
  player->conditions_for_change().clear();
  player->drop_caches();
  for (const case_t& c : cases) {
    // The units are shared by all cases, so both hit point values are set each time. The candidate
    // is never the player, so neither call overwrites the other.
    c.candidate->set_hp(c.candidate_hp, false);
    player->set_hp(c.player_hp, false);
    EXPECT_EQ(logic::judge_warp(*c.user, *c.candidate, row, 0), c.expected) << c.name;
  }
}

}  // namespace warp_test
