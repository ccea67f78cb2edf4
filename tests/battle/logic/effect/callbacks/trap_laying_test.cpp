// Laying traps: the two shares of the room cells (ties to even), candidates from the back, the
// room's visibility rule, the token that lives as long as its suborder, and the log line.
#include "battle/logic/effect/callbacks/trap_laying.h"

#include <numeric>

#include "battle/act/suborders/suborders.h"
#include "battle/logic/effect/effect_fixture.h"

namespace trap_laying_test {

using namespace effect_test;
namespace info = tovrane::info;

namespace {

// Records every creation; makes a trap only for `made_cells` (all when empty).
class RecordingFactory : public logic::trap_factory_t {
 public:
  // The token is kept weakly, so that recording a call does not prolong its life; the lifetime
  // test depends on this.
  struct call_t {
    tovrane::horizontal_t<int> cell;
    std::int32_t hidden_state;
    std::weak_ptr<int> token;
  };
  // Returns null for each cell, so the tests judge by the recorded calls and not by trap objects.
  // The laying code must cope with a null result and go on to its next cell.
  std::shared_ptr<unit::lower_t> create_trap(const info::unitinf_t&, tovrane::horizontal_t<int> cell, std::int32_t value,
                                             std::int32_t hidden_state, const std::shared_ptr<int>& token,
                                             std::int32_t mode) override {
    // Checked on every call, so each test here also confirms that traps are laid with value 0 and
    // mode 1.
    EXPECT_EQ(value, 0);
    EXPECT_EQ(mode, 1);
    calls.push_back({cell, hidden_state, token});
    return nullptr;
  }
  std::vector<call_t> calls;
};

class TrapLaying : public EffectTest {
 protected:
  // Candidates 0 .. count-1 on a 10 x 10 grid.
  logic::trap_scatter_t Scatter(std::uint32_t room_cells, float first, float second, int count = 10) {
    // The shares are computed from room_cells, not from the number of candidates, so a test can
    // ask for more traps than there are cells to take.
    logic::trap_scatter_t inputs;
    inputs.room_cells = room_cells;
    inputs.candidates.resize(static_cast<std::size_t>(count));
    std::iota(inputs.candidates.begin(), inputs.candidates.end(), 0);
    inputs.width = 10;
    inputs.height = 10;
    inputs.kind = info::unitinf_find(kOtherTrap);
    inputs.hidden_ratio = first;
    inputs.visible_ratio = second;
    // A plain pointer: the fixture's player has to outlive the inputs.
    inputs.actor = player.get();
    return inputs;
  }
  int Count(bool (*is)(const act::suborder_t&)) const {
    int n = 0;
    for (const auto& suborder : act_order.suborders) n += is(*suborder) ? 1 : 0;
    return n;
  }
  // The suborder that holds the shared token; one is expected for each laying, however many traps
  // were made.
  static bool IsToken(const act::suborder_t& s) { return dynamic_cast<const act::discard_object_t<4>*>(&s) != nullptr; }
  static bool IsLine(const act::suborder_t& s) { return dynamic_cast<const act::show_log_t<5>*>(&s) != nullptr; }

  RecordingFactory factory;
};

// Of 5 room cells, 0.5 gives 2.5, rounded to 2 hidden traps, and 0.25 gives 1.25, rounded to 1
// visible trap. Candidates 9, 8 and 7 are taken from the back, hidden ones first, which leaves 7
// of the 10.
TEST_F(TrapLaying, TheSharesRoundToEvenAndTakeCandidatesFromTheBack) {
  auto inputs = Scatter(5, 0.5f, 0.25f);
  logic::place_traps_around(factory, act_order, inputs, 0);
  ASSERT_EQ(factory.calls.size(), 3u);
  EXPECT_EQ(factory.calls[0].cell, (tovrane::horizontal_t<int>{9, 0}));
  EXPECT_EQ(factory.calls[1].cell, (tovrane::horizontal_t<int>{8, 0}));
  EXPECT_EQ(factory.calls[2].cell, (tovrane::horizontal_t<int>{7, 0}));
  EXPECT_EQ(factory.calls[0].hidden_state, logic::trap_state_hidden);
  EXPECT_EQ(factory.calls[1].hidden_state, logic::trap_state_hidden);
  EXPECT_EQ(factory.calls[2].hidden_state, logic::trap_state_visible);
  EXPECT_EQ(inputs.candidates.size(), 7u);
  // Ties go to the even neighbour: 1.5 becomes 2, 2.5 becomes 2 and 3.5 becomes 4.
  EXPECT_EQ(logic::trap_share(3, 0.5f), 2u);
  EXPECT_EQ(logic::trap_share(5, 0.5f), 2u);
  EXPECT_EQ(logic::trap_share(7, 0.5f), 4u);
  // NaN and negative shares must give 0; converting such a value directly to an unsigned integer
  // is undefined in C++.
  EXPECT_EQ(logic::trap_share(3, std::numeric_limits<float>::quiet_NaN()), 0u);
  EXPECT_EQ(logic::trap_share(3, -1.0f), 0u);
}

// Both shares ask for 3 traps, but there are only 3 candidates. The hidden ones use them all, so
// the second loop has to end at once and not read from an empty list.
TEST_F(TrapLaying, TheSecondLoopEndsWhenTheCandidatesRunOut) {
  auto inputs = Scatter(3, 1.0f, 1.0f, 3);
  logic::place_traps_around(factory, act_order, inputs, 0);
  EXPECT_EQ(factory.calls.size(), 3u);
  EXPECT_TRUE(inputs.candidates.empty());
}

TEST_F(TrapLaying, AnOffGridCandidateMakesNothingButUsesItsRepetition) {
  // Half of 4 cells allows 2 repetitions. The first takes 1000, which is outside the 100 cells of
  // the grid and makes nothing; the second takes 6. No third try makes up for the lost one, so 5
  // stays behind.
  auto inputs = Scatter(4, 0.5f, 0.0f);
  inputs.candidates = {5, 6, 1000};
  logic::place_traps_around(factory, act_order, inputs, 0);
  ASSERT_EQ(factory.calls.size(), 1u);
  EXPECT_EQ(factory.calls[0].cell, (tovrane::horizontal_t<int>{6, 0}));
  EXPECT_EQ(inputs.candidates, std::vector<std::int32_t>{5});
}

TEST_F(TrapLaying, TheTextIsLoggedOnlyWithAnIdButTheTokenAlwaysFollows) {
  auto silent = Scatter(2, 0.5f, 0.0f);
  logic::place_traps_around(factory, act_order, silent, 0);
  EXPECT_EQ(Count(IsToken), 1);
  EXPECT_EQ(Count(IsLine), 0);
  act_order.suborders.clear();
  // The first laying took its trap's candidate out of its inputs, so the second one starts from a
  // new set.
  auto spoken = Scatter(2, 0.5f, 0.0f);
  logic::place_traps_around(factory, act_order, spoken, 14);
  ASSERT_EQ(act_order.suborders.size(), 2u);
  // The order matters here: the token's suborder comes first and the line after it.
  EXPECT_TRUE(IsToken(*act_order.suborders[0]));
  const auto* line = dynamic_cast<const act::show_log_t<5>*>(act_order.suborders[1].get());
  ASSERT_NE(line, nullptr);
  const tovrane::u8string_t text = tovrane::wstring_to_u8string(line->text);
  // Only the actor's name is looked for, so the wording of text 14 can change without breaking the
  // test.
  EXPECT_NE(std::string(reinterpret_cast<const char*>(text.c_str())).find("Hero"), std::string::npos);
}

TEST_F(TrapLaying, TheTokenLivesUntilItsSuborderGoes) {
  // Two cells at 0.5 each give one hidden and one visible trap, so both loops run and must hand
  // out the same token.
  auto inputs = Scatter(2, 0.5f, 0.5f);
  logic::place_traps_around(factory, act_order, inputs, 0);
  ASSERT_EQ(factory.calls.size(), 2u);
  EXPECT_FALSE(factory.calls[0].token.expired());
  EXPECT_EQ(factory.calls[0].token.lock(), factory.calls[1].token.lock());
  // Nothing but the suborder holds the token now, since the factory recorded it weakly.
  act_order.suborders.clear();
  EXPECT_TRUE(factory.calls[0].token.expired());
}

TEST_F(TrapLaying, CellsInsideTheActorsRoomAreLaidVisible) {
  const tovrane::h_rect_t<int> room{2, 2, 5, 5};
  // The room's left and top edges belong to it, its right and bottom edges do not. So {2, 2} and
  // {4, 4} are inside, while {5, 3} and {3, 5} lie just past the edges and {1, 3} just before the
  // left one.
  const std::vector<tovrane::horizontal_t<int>> cells{{2, 2}, {4, 4}, {5, 3}, {3, 5}, {1, 3}};
  logic::lay_traps_on_cells(factory, act_order, cells, *info::unitinf_find(kOtherTrap), room, *player, 0);
  ASSERT_EQ(factory.calls.size(), cells.size());
  const std::int32_t expected[] = {logic::trap_state_visible, logic::trap_state_visible, logic::trap_state_hidden,
                                   logic::trap_state_hidden, logic::trap_state_hidden};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(factory.calls[i].cell, cells[i]);
    EXPECT_EQ(factory.calls[i].hidden_state, expected[i]) << i;
  }
  // Five cells share a single token suborder.
  EXPECT_EQ(Count(IsToken), 1);
}

TEST_F(TrapLaying, TheCellListGrowsWithZeroCells) {
  std::vector<tovrane::horizontal_t<int>> list{{3, 4}};
  logic::grow_cell_list(list, 3);
  EXPECT_EQ(list, (std::vector<tovrane::horizontal_t<int>>{{3, 4}, {0, 0}, {0, 0}}));
  // A smaller size cuts the list from the back, so the same call also shrinks it.
  logic::grow_cell_list(list, 1);
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace

}  // namespace trap_laying_test
