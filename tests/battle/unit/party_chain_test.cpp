// The party chain over the battle system's player and ally registry, and the registry's walks.
#include "battle/unit/party_chain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/unit/unit_fixture.h"

namespace unit_test {
namespace {

// One member: its name, cell and HP; the player is named "P".
struct Member {
  const char* name;
  tovrane::horizontal_t<int> at;
  // A member below 1 HP counts as fallen: the cases use 0.5 as well as 0.0.
  double hp = 100.0;
};

struct ChainCase {
  const char* name;
  std::vector<Member> members;  // the player (when named "P") and the allies in registry order
  const char* asker;
  std::vector<std::string> chain;
  // The asker's place within chain, or -1 when the asker is not in it.
  std::int32_t index;
};

class PartyChain : public UnitTest, public testing::WithParamInterface<ChainCase> {};

TEST_P(PartyChain, KeepsTheUnbrokenLineAroundTheAsker) {
  const ChainCase& c = GetParam();
  // Turns the returned units back into names. A unit that was never added would give an empty name
  // and fail the comparison.
  std::map<const unit_t*, std::string> names;
  std::shared_ptr<TestUnit> asker;
  std::int32_t order = 10;
  for (const Member& member : c.members) {
    const bool player = std::string(member.name) == "P";
    auto unit = Make(kPlainUnit, player ? type_bits::player : 0x02, member.at);
    unit->hp = member.hp;
    // The ally registry does not keep its units alive, so this map has to once the loop's own
    // pointer is gone.
    system.units[unit->id] = unit;
    // Orders run 20, 30 and so on, which keeps the allies in the order they are listed. The player
    // is not registered as an ally; it is found through its type among the units.
    if (!player) system.add_ally(order += 10, unit);
    names[unit.get()] = member.name;
    if (std::string(member.name) == c.asker) asker = unit;
  }
  ASSERT_NE(asker, nullptr);
  const unit_chain_t chain = party_chain(*asker);
  std::vector<std::string> got;
  for (const auto& unit : chain.units) got.push_back(names[unit.get()]);
  EXPECT_EQ(got, c.chain);
  EXPECT_EQ(chain.index, c.index);
}

// Two members are linked when they are at most one cell apart on both axes, diagonals included, so
// (1, 0) and (2, 1) connect while (0, 0) and (2, 0) do not. Fallen members are removed before the
// gaps are checked: with A fallen between P at (0, 0) and B at (2, 0), P and B are compared
// directly, and B is left alone. With A fallen between (0, 0) and (1, 1), the chain holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, PartyChain,
    testing::Values(
        ChainCase{"OneLine", {{"P", {0, 0}}, {"A", {1, 0}}, {"B", {2, 1}}}, "B", {"P", "A", "B"}, 2},
        ChainCase{"AGapBeforeTheAsker", {{"P", {0, 0}}, {"A", {2, 0}}, {"B", {3, 0}}}, "A", {"A", "B"}, 0},
        ChainCase{"AGapAfterTheAsker", {{"P", {0, 0}}, {"A", {1, 1}}, {"B", {5, 5}}, {"C", {5, 6}}}, "P", {"P", "A"}, 0},
        ChainCase{"AFallenAllyIsLeftOut", {{"P", {0, 0}}, {"A", {1, 0}, 0.5}, {"B", {1, 1}}}, "B", {"P", "B"}, 1},
        ChainCase{"TheNeighboursOfAFallenAllyAreCompared", {{"P", {0, 0}}, {"A", {1, 0}, 0.0}, {"B", {2, 0}}}, "B",
                  {"B"}, 0},
        ChainCase{"AFallenPlayerIsLeftOut", {{"P", {0, 0}, 0.0}, {"A", {1, 0}}}, "A", {"A"}, 0},
        ChainCase{"AnAbsentAskerGetsNothing", {{"P", {0, 0}}, {"A", {1, 0}, 0.0}}, "A", {}, -1},
        ChainCase{"NoPlayer", {{"A", {4, 4}}, {"B", {5, 5}}}, "A", {"A", "B"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class AllyRegistry : public UnitTest {
 protected:
  // The unit is not added to system.units, so the returned pointer is its only owner and resetting
  // it leaves a dead entry in the registry.
  std::shared_ptr<TestUnit> Ally(std::int32_t order, double hp = 100.0) {
    auto unit = Make(kPlainUnit, 0x02);
    unit->hp = hp;
    system.add_ally(order, unit);
    return unit;
  }
};

TEST_F(AllyRegistry, PreviousAndNextSkipFallenAlliesWhenAsked) {
  auto player = Make(kPlainUnit, type_bits::player);
  system.units[player->id] = player;
  const auto a = Ally(1);
  const auto b = Ally(2, 0.5);
  const auto c = Ally(3);
  EXPECT_EQ(system.first_ally(false), a);
  EXPECT_EQ(system.next_ally(*a, 1, false), b);
  EXPECT_EQ(system.next_ally(*a, 1, true), c);
  EXPECT_EQ(system.next_ally(*c, 3, true), nullptr);
  // The last flag skips fallen allies, here b. The one before it does the same for the player:
  // with the player at 0 HP, the calls below return it for false and nothing for true.
  EXPECT_EQ(system.previous_ally(*c, 3, false, true), a);
  EXPECT_EQ(system.previous_ally(*a, 1, false, false), player) << "the first ally follows the player";
  player->hp = 0.0;
  EXPECT_EQ(system.previous_ally(*a, 1, false, false), player);
  EXPECT_EQ(system.previous_ally(*a, 1, true, false), nullptr);
  EXPECT_EQ(system.next_ally(*b, 99, false), c) << "found by its reference when its order is not its key";
}

TEST_F(AllyRegistry, OnlyTheOutermostWalkRemovesGoneAllies) {
  const auto a = Ally(1);
  auto gone = Ally(2);
  const auto c = Ally(3);
  gone.reset();
  std::vector<std::size_t> sizes_inside;
  std::vector<std::shared_ptr<unit_t>> visited;
  system.for_each_ally([&](const std::shared_ptr<unit_t>& ally) {
    visited.push_back(ally);
    // A full inner walk during each visit. If it removed dead entries, it could take away the one
    // the outer walk is about to step to.
    system.for_each_ally([](const std::shared_ptr<unit_t>&) {});
    sizes_inside.push_back(system.allies.size());
  });
  EXPECT_EQ(visited, (std::vector<std::shared_ptr<unit_t>>{a, c}));
  // At the first visit the dead entry is still there, so the size is 3; the outer walk drops it on
  // its way to c, where the size is 2.
  EXPECT_EQ(sizes_inside, (std::vector<std::size_t>{3, 2})) << "the inner walks keep the entry; the outer one drops it";
  EXPECT_EQ(system.allies.size(), 2u);
}

TEST_F(AllyRegistry, ThePlayerIsCachedWhileItLives) {
  EXPECT_EQ(system.player(), nullptr);
  auto player = Make(kPlainUnit, type_bits::player);
  system.units[player->id] = player;
  EXPECT_EQ(system.player(), player);
  system.units.clear();
  // The player is no longer among the units, so it can only come from the cached reference. That
  // reference does not own the player: once the last pointer is reset, the answer is null again.
  EXPECT_EQ(system.player(), player) << "the cached reference";
  player.reset();
  EXPECT_EQ(system.player(), nullptr);
  EXPECT_EQ(system.unit_by_id(5), nullptr);
}

}  // namespace
}  // namespace unit_test
