// The battle system's free cells for new units on floors drawn as text: the entrance blocks and
// the excluded rectangle, the minimum of ten cells, the player's distance closing in, the
// occupied-first shuffle on a copy of the placement generator; the choice of a cell with a set
// position, in the emptiest room, and its replay from the seeds.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/logic/placement/placement_fixture.h"

namespace {

using tovrane::battle::cell_choice_t;
using tovrane::battle::free_cell_request_t;

// Room 1: x 1-4, y 1-3; room 2: x 6-9, y 1-2; their entrance (5, 2) takes the cells x 4-6 of
// rows 1-3. Left: room 1's x 1-3 (9 cells) and room 2's x 7-9 (6 cells).
const std::vector<std::string> kTwoRooms = {
    "############",  //
    "#1111#2222##",  //
    "#1111.2222##",  //
    "#1111#######",  //
    "############"};

// Three rooms of 3 x 3 cells: x 1-3, 5-7 and 9-11, rows 1-3.
const std::vector<std::string> kThreeRooms = {
    "#############",  //
    "#111.222.333#",  //
    "#111#222#333#",  //
    "#111#222#333#",  //
    "#############"};

class FreeCells : public placement_test::PlacementTest {
 protected:
  std::int32_t Index(std::int32_t x, std::int32_t y) const { return y * system.floor.floor->tipW + x; }
  std::vector<std::int32_t> Sorted(std::vector<std::int32_t> cells) const {
    std::sort(cells.begin(), cells.end());
    return cells;
  }
  std::vector<std::int32_t> Cells(std::initializer_list<tovrane::horizontal_t<int>> points) const {
    std::vector<std::int32_t> cells;
    for (const auto& point : points) cells.push_back(Index(point.x, point.y));
    return Sorted(cells);
  }
  // The cells of the rectangle (right and bottom exclusive), ascending.
  std::vector<std::int32_t> Block(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) const {
    std::vector<std::int32_t> cells;
    for (std::int32_t y = top; y < bottom; ++y) {
      for (std::int32_t x = left; x < right; ++x) cells.push_back(Index(x, y));
    }
    return Sorted(cells);
  }
  static std::vector<std::int32_t> Joined(std::vector<std::int32_t> a, const std::vector<std::int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    return a;
  }
  static free_cell_request_t RoomsOnly(std::int32_t distance = 0) {
    free_cell_request_t request;
    request.rooms_only = true;
    request.player_distance = distance;
    return request;
  }
  // A uniform index in [0, k) the way the shuffle draws it: one 32-bit output, drawn again while
  // it falls in the incomplete top bucket.
  static std::uint32_t DrawBelow(tovrane::Xorshift::xorshift_t<64>& generator, std::uint32_t k) {
    const std::uint64_t limit = (std::uint64_t{1} << 32) / k * k;
    std::uint64_t e = generator.next();
    while (e >= limit) e = generator.next();
    return static_cast<std::uint32_t>(e % k);
  }
  static void ShuffleByHand(std::vector<std::int32_t>& cells, tovrane::Xorshift::xorshift_t<64>& generator) {
    for (std::size_t i = 1; i < cells.size(); ++i) std::swap(cells[i], cells[DrawBelow(generator, static_cast<std::uint32_t>(i + 1))]);
  }
};

TEST_F(FreeCells, EntrancesAndTheRectangleAreLeftOutAndNineCellsGiveNone) {
  Floor(kTwoRooms);
  const std::vector<std::int32_t> room1 = Block(1, 1, 4, 4), room2 = Block(7, 1, 10, 3);
  EXPECT_EQ(Sorted(system.collect_free_cells(RoomsOnly())), Joined(room1, room2));

  struct excluded_case_t {
    tovrane::h_rect_t<int> rect;
    std::vector<std::int32_t> expected;
  };
  for (const excluded_case_t& test : {excluded_case_t{{7, 1, 10, 2}, Joined(room1, Block(7, 2, 10, 3))},
                                      excluded_case_t{{8, 1, 10, 3}, Joined(room1, Block(7, 1, 8, 3))},
                                      excluded_case_t{{7, 1, 10, 3}, {}}}) {  // exactly nine left
    free_cell_request_t request = RoomsOnly();
    request.excluded = test.rect;
    EXPECT_EQ(Sorted(system.collect_free_cells(request)), test.expected) << test.rect.left << "," << test.rect.top;
  }

  free_cell_request_t passages;
  passages.passages_only = true;
  EXPECT_TRUE(system.collect_free_cells(passages).empty()) << "one passage cell, inside the entrance block";
}

TEST_F(FreeCells, ThePlayersRoomIsAvoidedWhenThereIsAnother) {
  Floor(kThreeRooms);
  MakePlayer({6, 2});
  free_cell_request_t request = RoomsOnly();
  request.avoid_player_room = true;
  const std::vector<std::int32_t> cells = Sorted(system.collect_free_cells(request));
  // Entrances (4, 1) and (8, 1) take x 3-5 and 7-9 of rows 0-2; room 2 is the player's.
  EXPECT_EQ(cells, Joined(Joined(Block(1, 1, 3, 4), Cells({{3, 3}})), Joined(Block(10, 1, 12, 4), Cells({{9, 3}}))));
}

TEST_F(FreeCells, ThePlayersDistanceClosesInBeforeGivingUp) {
  Floor(kTwoRooms);
  free_cell_request_t request = RoomsOnly(3);
  request.excluded = tovrane::h_rect_t<int>{8, 1, 10, 3};  // eleven cells remain
  {
    const auto player = MakePlayer({1, 2});
    // 3, 2 and 1 leave 2, 2 and 5 cells; 0 leaves all but the player's own cell.
    std::vector<std::int32_t> expected = Joined(Block(1, 1, 4, 4), Block(7, 1, 8, 3));
    expected.erase(std::find(expected.begin(), expected.end(), Index(1, 2)));
    EXPECT_EQ(Sorted(system.collect_free_cells(request)), expected);
    system.units.clear();
  }
  const auto wide = Make(placement_test::kBig, tovrane::battle::unit::type_bits::player, {1, 1});
  system.units[wide->id] = wide;
  EXPECT_TRUE(system.collect_free_cells(request).empty()) << "even distance 0 leaves seven cells";
  request.player_distance = 0;
  EXPECT_EQ(system.collect_free_cells(request).size(), 11u) << "distance 0 asks nothing of the player";
}

TEST_F(FreeCells, OccupiedCellsComeFirstAndBothGroupsShuffleOnOneCopy) {
  Floor(kTwoRooms);
  EnemyAt({2, 2});
  EnemyAt({8, 1});
  system.rng_locate = tovrane::Xorshift::xorshift_t<64>(0x0123456789abcdefull);
  tovrane::Xorshift::xorshift_t<64> copy = system.rng_locate, stepped = system.rng_locate;
  stepped.next();

  std::vector<std::int32_t> occupied = Cells({{2, 2}, {8, 1}});
  std::vector<std::int32_t> free = Joined(Block(1, 1, 4, 4), Block(7, 1, 10, 3));
  std::erase_if(free, [&](std::int32_t cell) { return std::count(occupied.begin(), occupied.end(), cell) != 0; });
  ShuffleByHand(occupied, copy);
  ShuffleByHand(free, copy);
  std::vector<std::int32_t> expected = occupied;
  expected.insert(expected.end(), free.begin(), free.end());

  EXPECT_EQ(system.collect_free_cells(RoomsOnly()), expected);
  EXPECT_EQ(system.rng_locate, stepped) << "the generator itself steps exactly once";
}

TEST_F(FreeCells, ASetPositionIsTakenUntestedAndNoDirectionIsDrawn) {
  Floor(kTwoRooms);
  EnemyAt({1, 1});
  const tovrane::info::unitinf_t& record = *tovrane::info::unitinf_find(placement_test::kAllyKind);
  system.rng_locate = tovrane::Xorshift::xorshift_t<64>(77);
  tovrane::Xorshift::xorshift_t<64> expected_draws(77);
  cell_choice_t choice;
  choice.x = 1;
  choice.y = 1;  // an occupied cell
  choice.direction = 9;
  const std::vector<std::int32_t> none;
  EXPECT_TRUE(system.pick_cell(record, choice, none, 1.0));
  EXPECT_EQ(choice.direction, static_cast<std::int32_t>(tovrane::Xorshift::xorshift64_below(expected_draws, 8)));
  EXPECT_EQ(system.rng_locate, expected_draws);
  EXPECT_EQ(choice.x, 1);

  cell_choice_t open;
  open.direction = 2;
  const std::vector<std::int32_t> candidates = {Index(2, 2), Index(1, 1)};
  EXPECT_TRUE(system.pick_cell(record, open, candidates, 0.0));
  EXPECT_EQ(open.x, 2) << "the last candidate is occupied; the one before it is free";
  EXPECT_EQ(open.direction, 2);
  cell_choice_t blocked;
  blocked.direction = 0;
  EXPECT_FALSE(system.pick_cell(record, blocked, Cells({{1, 1}}), 0.0));
  EXPECT_FALSE(blocked.is_set());
}

TEST_F(FreeCells, RoomBalancePrefersTheEmptiestRoomAndReplaysFromTheSeeds) {
  Floor(kThreeRooms);
  EnemyAt({1, 1});
  EnemyAt({2, 2});
  EnemyAt({6, 3});
  const tovrane::info::unitinf_t& record = *tovrane::info::unitinf_find(placement_test::kAllyKind);
  // Room 3 holds nobody: with the chance passing, its last candidate wins over room 1's.
  const std::vector<std::int32_t> candidates = {Index(10, 2), Index(11, 3), Index(3, 3)};
  cell_choice_t balanced;
  balanced.direction = 0;
  EXPECT_TRUE(system.pick_cell(record, balanced, candidates, 1.0));
  EXPECT_EQ(balanced.x, 11);
  EXPECT_EQ(balanced.y, 3);
  cell_choice_t plain;
  plain.direction = 0;
  EXPECT_TRUE(system.pick_cell(record, plain, candidates, 0.0));
  EXPECT_EQ(plain.x, 3) << "without the balance the last candidate";

  const auto choose = [&](std::uint64_t seed) {
    system.rng_locate = tovrane::Xorshift::xorshift_t<64>(seed);
    system.rng_reloc = tovrane::Xorshift::xorshift_t<64>(seed ^ 0x5555u);
    cell_choice_t choice;
    EXPECT_TRUE(system.find_cell_for_unit(record, choice, 0, false, 0.5));
    return std::tuple{choice.x, choice.y, choice.direction, system.rng_locate.state(), system.rng_reloc.state()};
  };
  const auto first = choose(1234);
  EXPECT_EQ(choose(1234), first);
  EXPECT_GE(std::get<2>(first), 0);
  EXPECT_LT(std::get<2>(first), 8);
  EXPECT_NE(std::get<0>(first), cell_choice_t::unset_coordinate);
}

}  // namespace
