// Warp requests: what the default request allows, the unit test of a valet following the player,
// the placements of a warp and its location, the recorded places, and the skill filter.
#include "battle/logic/warp/warpable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/support/logic_fixture.h"
#include "battle/stratum/grid_types.h"
#include "battle/unit/hug.h"
#include "data/state/tables/global_object.h"

namespace warpable_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace stratum = tovrane::stratum;
using logic::warp_place_t;

constexpr std::int32_t kWarpBlock = 0x24000007;
constexpr std::int32_t kNone = stratum::grid_none;

// The grid's size lives in globals, so each test saves them, works on 20 by 10 cells and puts them
// back. Cells are numbered row by row: id = y * 20 + x. The tracking object with its counters and
// recorded places is installed new for each test, so marks and places don't leak from one to the
// next.
class Warps : public logic_test::LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    WriteTable("btCondition", test_support::Fld1(54, {test_support::FldRecord(54).Set(0, kWarpBlock)}));
    saved_grid_ = {stratum::grid_width, stratum::grid_height, stratum::grid_cell_count};
    stratum::grid_width = 20;
    stratum::grid_height = 10;
    // The count has to agree with width times height, because it bounds the valid cell ids: 0 to
    // 199.
    stratum::grid_cell_count = 200;
    tovrane::data::global_object_install(std::make_unique<tovrane::data::global_object_t>());
  }
  void TearDown() override {
    tovrane::data::global_object_install(nullptr);
    stratum::grid_width = saved_grid_[0];
    stratum::grid_height = saved_grid_[1];
    stratum::grid_cell_count = saved_grid_[2];
    LogicTest::TearDown();
  }
  std::shared_ptr<unit_test::TestUnit> At(std::uint32_t type, std::int32_t x, std::int32_t y, std::int32_t facing = 4) {
    const std::shared_ptr<unit_test::TestUnit> made = Unit(type);
    // Right and bottom are exclusive: a unit of size 1 at (2, 2) covers {2, 2, 3, 3}.
    made->has_area_t::area = {x, y, x + made->size, y + made->size};
    made->dir = facing;
    return made;
  }
  // The player at (2, 2), a valet at `distance` cells to its right and `living` chain units.
  void Party(std::int32_t distance, int living) {
    player_ = At(unit::type_bits::player, 2, 2);
    valet_ = At(0x02, 2 + distance, 2);
    system.add_ally(0, player_);
    system.add_ally(1, valet_);
    // The player and the valet count among the living, so 4 living adds two more units, in slots 2
    // and 3.
    for (int i = 2; i < living; ++i) system.add_ally(i, At(0x02, 15, 8));
    // A warp towards the player needs the flag set and a counter that differs from the mark in the
    // valet's controller.
    tracking().step_flag = true;
    tracking().step_count = 5;
  }
  static tovrane::data::global_object_t& tracking() { return tovrane::data::global_object(); }
  // Gives the unit's place in the form of a request's edges, so the two can be compared directly.
  static warp_place_t Where(const unit::unit_t& unit) { return {unit.area().left, unit.area().top, unit.dir}; }

  std::shared_ptr<unit_test::TestUnit> player_;
  std::shared_ptr<unit_test::TestUnit> valet_;
  std::array<std::int32_t, 3> saved_grid_{};
};

TEST_F(Warps, TheDefaultRequestAllowsEverySkillAndNeverWarps) {
  logic::warpable_t request;
  const std::shared_ptr<unit_test::TestUnit> someone = At(0x02, 3, 3);
  EXPECT_TRUE(request.free);
  EXPECT_FALSE(request.is_active());
  // An edge without a place has no cell and facing -1, which no recorded facing in these tests
  // uses.
  EXPECT_EQ(request.from_edge, (warp_place_t{kNone, kNone, -1}));
  EXPECT_EQ(request.to_edge, (warp_place_t{kNone, kNone, -1}));
  EXPECT_TRUE(request.allows_skill(*someone, logic_test::SkillRow(1, 1).Row()));
  // Bit (81, 1) makes a request with a mover refuse the skill, yet the default request lets it
  // through.
  EXPECT_TRUE(request.allows_skill(*someone, logic_test::SkillRow(2, 1).Bit(81, 1).Row()));
  EXPECT_EQ(request.get_warping(), nullptr);
  EXPECT_FALSE(request.may_warp(*someone));
  EXPECT_EQ(request.is_mover(*someone), nullptr);
}

TEST_F(Warps, AValetMayWarpWithinTheChainsLivingCountOncePerRaiseOfCounterA) {
  struct Case {
    std::int32_t distance;
    int living;
    bool may;
  };
  // The valet may warp while its distance doesn't exceed the living count: 4 cells with 4 living
  // is allowed, 5 with 4 is not, 5 with 5 is again. The allowed case comes last because the
  // counter checks after the loop go on with its party.
  for (const Case& c : {Case{6, 4, false}, Case{4, 4, true}, Case{5, 4, false}, Case{5, 5, true}}) {
    // Party fills the ally slots from 0 again, so the previous case's units have to go first.
    system.allies.clear();
    Party(c.distance, c.living);
    const logic::warpable_t request(logic::warpable_t::player_place_t{}, player_, valet_);
    EXPECT_EQ(request.may_warp(*valet_), c.may) << c.distance << " cells, " << c.living << " living";
    EXPECT_FALSE(request.may_warp(*player_));
  }
  logic::ai_t& controller = logic::get_ai(*valet_);
  const logic::warpable_t request(logic::warpable_t::player_place_t{}, player_, valet_);
  controller.tracking_mark_a = tracking().step_count;  // it acted since the last raise
  EXPECT_FALSE(request.may_warp(*valet_));
  // The counter goes from 5 to 6 while the mark stays at 5, so the valet may warp once more.
  ++tracking().step_count;
  EXPECT_TRUE(request.may_warp(*valet_));
  // Counter and mark still differ here, so the refusal comes from the flag alone.
  tracking().step_flag = false;
  EXPECT_FALSE(request.may_warp(*valet_));
}

TEST_F(Warps, ConditionSevenRefusesAWarpThatWouldOtherwiseBeAllowed) {
  Party(2, 4);
  const logic::warpable_t request(logic::warpable_t::player_place_t{}, player_, valet_);
  // The warp has to be allowed first, or the refusal below would prove nothing about the
  // condition.
  ASSERT_TRUE(request.may_warp(*valet_));
  Grant(*valet_, kWarpBlock);
  EXPECT_FALSE(request.may_warp(*valet_));
}

TEST_F(Warps, AValetTargetNeedsItsRecordedPlaceAndARaiseOfCounterB) {
  Party(2, 4);
  const std::shared_ptr<unit_test::TestUnit> leader = At(0x02, 5, 3, 6);
  // Without a record the edge falls back on the leader's own cell and facing, but the warp itself
  // is refused.
  const logic::warpable_t unrecorded(leader, valet_);
  EXPECT_EQ(unrecorded.to_edge, (warp_place_t{5, 3, 6}));
  EXPECT_FALSE(unrecorded.may_warp(*valet_));
  // Records are keyed by the id in the unit's info. Cell 3 * 20 + 7 = 67 reads back as column 67 %
  // 20 = 7 and row 67 / 20 = 3, and the second value is the facing.
  tracking().step_map[leader->info->id()] = {3 * 20 + 7, 1};
  tracking().step_count_b = 9;
  // The edges are set when a request is built, so the new record needs a new request.
  const logic::warpable_t recorded(leader, valet_);
  EXPECT_EQ(recorded.to_edge, (warp_place_t{7, 3, 1}));
  EXPECT_EQ(recorded.from_edge, Where(*valet_));
  EXPECT_TRUE(recorded.may_warp(*valet_));
  // A warp towards a valet is measured against counter B and its own mark; once the mark has
  // caught up at 9, the valet has to wait for the next raise.
  logic::get_ai(*valet_).tracking_mark_b = 9;
  EXPECT_FALSE(recorded.may_warp(*valet_));
}

TEST_F(Warps, ARecordedCellOutsideTheGridGivesNoCellWithTheRecordedFacing) {
  Party(2, 4);
  // 200 is the first id past the grid, so the cell is dropped while the facing 3 is kept.
  tracking().ref_id = 200;
  tracking().ref_value = 3;
  EXPECT_EQ(logic::warpable_t(logic::warpable_t::player_place_t{}, player_, valet_).to_edge,
            (warp_place_t{kNone, kNone, 3}));
  // 199 is the last valid id: column 199 % 20 = 19, row 199 / 20 = 9.
  tracking().ref_id = 199;
  EXPECT_EQ(logic::warpable_t(logic::warpable_t::player_place_t{}, player_, valet_).to_edge, (warp_place_t{19, 9, 3}));
  const std::shared_ptr<unit_test::TestUnit> leader = At(0x02, 5, 3);
  // The largest unsigned id has to be caught by the same bound as 200 and not be taken for a cell.
  tracking().step_map[leader->info->id()] = {0xFFFFFFFFu, 5};
  EXPECT_EQ(logic::warpable_t(leader, valet_).to_edge, (warp_place_t{kNone, kNone, 5}));
}

TEST_F(Warps, AWarpHoldsTheMoverOnTheBorrowedPlaceAndLocatesItBackOnce) {
  Party(2, 4);
  // Cell 43 is column 3, row 2, the place the valet borrows below.
  tracking().ref_id = 2 * 20 + 3;
  tracking().ref_value = 6;
  // This has to be read before get_warping, which moves the valet at once.
  const warp_place_t home = Where(*valet_);
  logic::warpable_t request(logic::warpable_t::player_place_t{}, player_, valet_);
  std::shared_ptr<logic::warping_t> warp = request.get_warping();
  ASSERT_NE(warp, nullptr);
  // While a warp is alive, asking again returns that one and doesn't move the valet a second time.
  EXPECT_EQ(request.get_warping(), warp);
  EXPECT_EQ(Where(*valet_), (warp_place_t{3, 2, 6}));
  EXPECT_EQ(valet_->area().right, 3 + valet_->size);
  ASSERT_EQ(valet_->warp_list.size(), 1u);
  // The unit's list holds weak references, so it doesn't keep a warp alive.
  EXPECT_EQ(valet_->warp_list.back().lock(), warp);
  EXPECT_EQ(warp->target(), player_);
  warp->locate();
  EXPECT_EQ(Where(*valet_), home);
  // The valet is put on a third place, neither home nor borrowed, so that any second move back
  // would show.
  valet_->has_area_t::area = {9, 9, 10, 10};
  warp->locate();
  warp.reset();  // the destructor's locate changes nothing either
  EXPECT_EQ(valet_->area(), (tovrane::h_rect_t<int>{9, 9, 10, 10}));
  // With the test's pointer gone the warp has ended, so the request doesn't own it either.
  EXPECT_TRUE(valet_->warp_list.back().expired());
  const std::shared_ptr<logic::warping_t> next = request.get_warping();
  // The new warp takes the place of the expired entry, so the list stays at one.
  ASSERT_EQ(valet_->warp_list.size(), 1u);
  EXPECT_EQ(valet_->warp_list.back().lock(), next);
}

TEST_F(Warps, ALinkedMoverIsLocatedOntoItsHolderFacingIt) {
  struct Case {
    std::int32_t x, y, facing;
  };
  // The valet's own cell is (4, 4), and it ends on the holder's cell, facing the way the holder
  // lay from there: 0 towards smaller y, 2 towards larger x, 4 towards larger y, 6 towards smaller
  // x. A holder on the same cell gives no direction, so the valet keeps its facing 3.
  for (const Case& c : {Case{4, 1, 0}, Case{7, 4, 2}, Case{4, 7, 4}, Case{1, 4, 6}, Case{4, 4, 3}}) {
    Party(2, 4);
    valet_->has_area_t::area = {4, 4, 5, 5};
    valet_->dir = 3;
    const std::shared_ptr<unit_test::TestUnit> holder = At(0x100, c.x, c.y);
    holder->hold = std::make_shared<unit::hug_t>();
    // The link is set from both ends: the holder owns the hug, and the valet refers back to it.
    holder->hold->holder = holder;
    holder->hold->held = valet_;
    valet_->held_by = holder->hold;
    logic::warpable_t request(logic::warpable_t::player_place_t{}, player_, valet_);
    request.get_warping()->locate();
    EXPECT_EQ(Where(*valet_), (warp_place_t{c.x, c.y, c.facing})) << c.x << "," << c.y;
  }
}

TEST_F(Warps, FilteringKeepsTheOrderOfTheFoeSkillsWithoutTheRefusingBit) {
  WriteSkills({logic_test::SkillRow(10, 1).Bit(84, 5), logic_test::SkillRow(11, 1),
               logic_test::SkillRow(12, 1).Bit(84, 5).Bit(81, 1), logic_test::SkillRow(13, 1).Bit(84, 5),
               logic_test::SkillRow(14, 1).Bit(84, 5)});
  // This row has the bit the filter asks for but is never written to the skill table, and its
  // candidate below is dropped.
  const tovrane::info::skillinf_t unknown = logic_test::SkillRow(99, 1).Bit(84, 5).Row();
  std::vector<const tovrane::info::skillinf_t*> rows;
  // The ids are out of order on purpose: each candidate's value is its position here, so the
  // result shows that the input order is kept and nothing is sorted by id.
  for (const std::int32_t id : {14, 11, 10, 12, 13}) rows.push_back(tovrane::info::skillinf_find(id));
  std::vector<logic::warp_skill_candidate_t> candidates;
  std::int32_t value = 0;
  for (const auto* row : rows) candidates.push_back({row, value++, 1});
  candidates.push_back({&unknown, value++, 0});
  logic::filter_warp_skills(logic::warpable_t(), candidates);
  std::vector<std::int32_t> kept;
  for (const auto& candidate : candidates) kept.push_back(candidate.value);
  // Positions 0, 2 and 4 are skills 14, 10 and 13. Skill 11 lacks bit (84, 5) and skill 12 has the
  // refusing bit (81, 1). The default request refuses neither, so the filter itself drops them.
  EXPECT_EQ(kept, (std::vector<std::int32_t>{0, 2, 4}));
  Party(2, 4);
  const logic::warpable_t request(logic::warpable_t::player_place_t{}, player_, valet_);
  // A request with a mover applies the same two bits through allows_skill: 14 passes, 11 and 12
  // are refused.
  EXPECT_TRUE(request.allows_skill(*valet_, *rows[0]));
  EXPECT_FALSE(request.allows_skill(*valet_, *rows[1]));
  EXPECT_FALSE(request.allows_skill(*valet_, *rows[3]));
}

}  // namespace warpable_test
