// The route graph: corridors traced on hand-made maps, the edge replacement rule, route queries
// with blocked cells, and routes over generated floors.
#include "battle/stratum/route_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "battle/stratum/floor.h"
#include "battle/stratum/floor_generator.h"
#include "battle/stratum/hand_map.h"
#include "support/program_folder.h"
#include "tlib/sys/log.h"

namespace route_graph_test {

using namespace tovrane::stratum;

namespace {

using test_support::HandMap;
using tovrane::h_rect_t;
using cells = std::vector<std::int32_t>;

// Two rooms joined by a one-cell-wide corridor with a fork (13-14 and 13-14-24), a one-cell
// room (18) without exits, and an exit of room 4 that lies in the wall.
rogue_generator ForkedRooms() {
  // With ten columns a cell's number is y x 10 + x: (3, 1) is 13, (4, 2) is 24 and (8, 1) is 18.
  // The exit lists go by room index, one less than the digit on the map. Cell 24 is in no exit
  // list, yet it touches room 2 on the map and corridors end there.
  return HandMap({"##########",  //
                  "#11..22#3#",  //
                  "#11#.22###",  //
                  "##########"},
                 {{{{3, 1}}}, {{{4, 1}}}, {}, {{{0, 0}}}});
}

class RouteGraph : public ::testing::Test {
 protected:
  const floor_t& Build(const rogue_generator& generator) {
    // An earlier floor is dropped before the new one is built, so references from a previous
    // Build() end here.
    holder_.floor.reset();
    EXPECT_TRUE(build_stratum(holder_, nullptr, nullptr, generator));
    return *holder_.floor;
  }
  // Looks up with find and not with [], which would insert the missing entry and change the graph
  // under test. Null means that either the node or the edge is absent.
  const route_edge_t* Edge(std::int32_t from, std::int32_t to) const {
    const route_graph_t& graph = holder_.floor->routeGraph;
    const auto node = graph.find(from);
    if (node == graph.end()) return nullptr;
    const auto edge = node->second.find(to);
    return edge == node->second.end() ? nullptr : &edge->second;
  }

  test_support::GridGlobalsGuard guard_;
  floor_holder_t holder_;
};

TEST_F(RouteGraph, CorridorsAreTracedOnceEachInKeyOrderWithBlindEndsLast) {
  const floor_t& floor = Build(ForkedRooms());
  std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, cells>> traced;
  for (const auto& [key, c] : floor.corridors) traced.emplace_back(c.roomA, c.roomB, c.cellA, c.cellB, c.cells);
  // Each entry is roomA, roomB, cellA, cellB and the cells walked. The same corridor walked
  // backwards is not listed again, and 14-24 joins a room to itself. The blind end has room -1 on
  // its far side and sorts after the others.
  EXPECT_EQ(traced, (std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, cells>>{
                        {0, 1, 13, 14, {13, 14}},
                        {0, 1, 13, 24, {13, 14, 24}},
                        {1, 1, 14, 24, {14, 24}},
                        {3, -1, 0, 0, {0}}}));
}

TEST_F(RouteGraph, CorridorEdgesCountTheirCellsAndEveryEdgeGoesBothWays) {
  const floor_t& floor = Build(ForkedRooms());
  // The length counts both end cells: 13-14-24 is 3, not 2 steps.
  for (const auto& [from, to, length] : {std::tuple{13, 14, 2}, {13, 24, 3}, {14, 24, 2}}) {
    for (const auto& [a, b] : {std::pair{from, to}, {to, from}}) {
      const route_edge_t* edge = Edge(a, b);
      ASSERT_NE(edge, nullptr) << a << "->" << b;
      EXPECT_EQ(edge->length, length);
      ASSERT_NE(edge->path, nullptr);
      // The path has to be sorted for this search. As each pair is tried both ways round, both
      // ends are shown to be on it.
      EXPECT_TRUE(std::binary_search(edge->path->begin(), edge->path->end(), a));
    }
  }
  EXPECT_EQ(floor.routeGraph.size(), 3u);  // the blind corridor gives no edge
}

TEST_F(RouteGraph, AnExitNextToAnotherRoomYieldsNoCorridorAtItsFirstStep) {
  // Cell (3, 1) touches both rooms at once and is an exit of each, so there is nothing to walk:
  // neither a corridor nor an edge results.
  const floor_t& floor = Build(HandMap({"#######", "#11.22#", "#######"}, {{{{3, 1}}}, {{{3, 1}}}}));
  EXPECT_TRUE(floor.corridors.empty());
  EXPECT_TRUE(floor.routeGraph.empty());
}

TEST_F(RouteGraph, ExitsOfOneRoomAreJoinedByTheirStraightDistanceWithoutPath) {
  // Room 1's exits 8 (3,1) and 16 (1,3) also lie on a corridor round the corner.
  Build(HandMap({"#####", "#11.#", "#11.#", "#...#", "#####"}, {{{{3, 1}, {1, 3}}}}));
  const route_edge_t* edge = Edge(8, 16);
  ASSERT_NE(edge, nullptr);
  // The straight distance is |3 - 1| + |1 - 3| = 4. The corridor 8-13-18-17-16 would count 5
  // cells, but the edge without a path wins.
  EXPECT_EQ(edge->length, 4);
  EXPECT_EQ(edge->path, nullptr);
  EXPECT_EQ(Edge(16, 8)->path, nullptr);
}

// The old edge is added first and the new one second, between the same two cells; kept is what the
// graph must hold afterwards.
struct replace_case {
  const char* name;
  std::int32_t old_length;
  bool old_path;
  std::int32_t new_length;
  bool new_path;
  std::int32_t kept_length;
  bool kept_path;
};
class EdgeReplacement : public ::testing::TestWithParam<replace_case> {};

// An edge without a path displaces one with a path even if it is longer. A new edge with a path
// has to be strictly shorter than the one in place, so a tie keeps the old edge.
TEST_P(EdgeReplacement, FollowsLengthThenPathlessness) {
  const replace_case& c = GetParam();
  // Two separate lists, so that the address alone tells which edge survived. The graph stores
  // these pointers and not copies, so the lists must outlive it.
  const cells first{1, 2}, second{1, 2, 3};
  route_graph_t graph;
  add_route_edge(graph, 1, 2, c.old_length, c.old_path ? &first : nullptr);
  add_route_edge(graph, 1, 2, c.new_length, c.new_path ? &second : nullptr);
  const route_edge_t& edge = graph.at(1).at(2);
  EXPECT_EQ(edge.length, c.kept_length);
  EXPECT_EQ(edge.path != nullptr, c.kept_path);
  if (c.kept_path) {
    // The first list is expected when the old edge had a path and its length was kept, which
    // includes the tie of 2 and 2.
    EXPECT_EQ(edge.path, c.kept_length == c.old_length && c.old_path ? &first : &second);
  }
  // One call adds one direction only; whoever wants both ways has to add the edge twice.
  EXPECT_FALSE(graph.contains(2));
}
INSTANTIATE_TEST_SUITE_P(
    Cases, EdgeReplacement,
    ::testing::Values(replace_case{"ShorterReplaces", 3, true, 2, true, 2, true},
                      replace_case{"LongerStays", 2, true, 3, true, 2, true},
                      replace_case{"EqualKeepsTheFirst", 2, true, 2, true, 2, true},
                      replace_case{"PathlessReplacesAPathWhateverItsLength", 2, true, 5, false, 5, false},
                      replace_case{"APathDoesNotReplaceAnEqualPathless", 2, false, 2, true, 2, false},
                      replace_case{"AShorterPathReplacesPathless", 3, false, 2, true, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RouteGraph, ARouteListsStartExitsAndGoalAndTiesFollowTheVisitingOrder) {
  const floor_t& floor = Build(ForkedRooms());
  // By straight steps inside the rooms, going through 13 and 14 costs 2 + 2 + 3 and through 13 and
  // 24 costs 2 + 3 + 2. Both are 7, so the visiting order decides for 14.
  EXPECT_EQ(route_cells(floor, 11, 26, {}), (cells{11, 13, 14, 26}));
  EXPECT_EQ(route_cells(holder_, 26, 11, {}), (cells{26, 14, 13, 11}));
}

TEST_F(RouteGraph, ABlockedCellDropsItsCorridorsForThatQueryOnly) {
  const floor_t& floor = Build(ForkedRooms());
  // Every corridor of room 1 passes 14; the one through 24 alone joins 24 to 13.
  EXPECT_TRUE(route_cells(floor, 11, 26, {14}).empty());
  // The same query without the blocked cell works again, so blocking left nothing behind in the
  // graph.
  EXPECT_EQ(route_cells(floor, 11, 26, {}), (cells{11, 13, 14, 26}));
  // Blocking 24 drops 13-14-24 and 14-24, but 13-14 does not pass it and still carries the route.
  EXPECT_EQ(route_cells(floor, 26, 13, {24}), (cells{26, 14, 13}));
  EXPECT_EQ(floor.routeGraph.size(), 3u);
}

TEST_F(RouteGraph, EdgeCasesOfTheQuery) {
  const floor_t& floor = Build(ForkedRooms());
  // Start and goal in one room are joined directly, and the blocked cells do not matter even when
  // they include both ends.
  EXPECT_EQ(route_cells(floor, 11, 22, {11, 13, 22}), (cells{11, 22})) << "one room";
  EXPECT_EQ(route_cells(floor, 24, 24, {}), (cells{24})) << "one passage cell";
  EXPECT_TRUE(route_cells(floor, 11, 18, {}).empty()) << "a room without exits";
  EXPECT_EQ(route_cells(floor, 11, 24, {}), (cells{11, 13, 24})) << "a passage goal";
  // A holder without a floor gives an empty route.
  floor_holder_t none;
  EXPECT_TRUE(route_cells(none, 11, 26, {}).empty());
}

class GeneratedRoutes : public test_support::ProgramFolderTest {
 protected:
  test_support::GridGlobalsGuard guard_;
};

// Waypoints u, v share a room (a room cell or an exit of it) or a corridor.
bool Linked(const floor_t& floor, std::int32_t u, std::int32_t v) {
  for (std::int32_t room = 0; room < floor.roomCount; ++room) {
    const auto& exits = floor.exitCells[static_cast<std::size_t>(room)];
    const auto in_room = [&](std::int32_t cell) {
      return room_index_of_cell(floor, cell) == room || std::find(exits.begin(), exits.end(), cell) != exits.end();
    };
    // Both cells must belong to the same room, so the test is made room by room.
    if (in_room(u) && in_room(v)) return true;
  }
  for (const auto& [key, c] : floor.corridors) {
    // The search needs sortedCells, because cells keeps the order of the walk.
    if (std::binary_search(c.sortedCells.begin(), c.sortedCells.end(), u) &&
        std::binary_search(c.sortedCells.begin(), c.sortedCells.end(), v)) {
      return true;
    }
  }
  return false;
}

TEST_F(GeneratedRoutes, EveryRouteJoinsStartAndGoalThroughLinkedWaypoints) {
  int routes = 0, built = 0;
  for (std::uint32_t i = 1; i <= 300; ++i) {
    // Each round gets its own seed. The last word is a fixed nonzero number, so the state can
    // never be all zeros, from which xorshift would not move.
    xorshift128_t seed{i, i * 7919u + 1, 0x1234567u ^ i, 88675123u};
    floor_holder_t holder;
    // Not every seed yields a floor. Failures are skipped here and limited by the count at the
    // end.
    if (!make_rogue_generator(holder, &seed, nullptr, nullptr, 0, 1, nullptr)) continue;
    ++built;
    const floor_t& floor = *holder.floor;
    const auto centre = [&](std::int32_t room) {
      const h_rect_t<int>& r = floor.roomRects[static_cast<std::size_t>(room)];
      // The middle of the room as a cell number. A room {3, 2, 16, 8} gives row 5 and column 9, so
      // 5 x tipW + 9.
      return ((r.top + r.bottom) / 2) * floor.tipW + (r.left + r.right) / 2;
    };
    const std::int32_t from = centre(0), to = centre(floor.roomCount - 1);
    const cells route = route_cells(floor, from, to, {});
    // A floor may have no route between its first and last room; how often is limited below.
    if (route.empty()) continue;
    ++routes;
    EXPECT_EQ(route.front(), from);
    EXPECT_EQ(route.back(), to);
    for (std::size_t k = 1; k < route.size(); ++k) EXPECT_TRUE(Linked(floor, route[k - 1], route[k])) << "seed " << i;
  }
  EXPECT_GT(built, 250);
  // In whole numbers: with 300 floors built, more than 270 must have a route.
  EXPECT_GT(routes, built * 9 / 10);
}

}  // namespace

// Two rooms on either side of a wide open passage area: more simple paths run between their
// exits than could ever be traced, so the trace stops at its budget, says so once, and keeps
// the corridors it found.
class RouteGraphBudget : public test_support::ProgramFolderTest {};

TEST_F(RouteGraphBudget, AWideOpenPassageAreaStopsTheTraceAtItsBudget) {
  // Logging is on only while the floor is built, so the message must come from the trace.
  SetLogSwitch(1);
  test_support::GridGlobalsGuard guard;
  floor_holder_t holder;
  std::vector<std::string> rows = {"##############"};
  // Each row is 14 characters wide like the walls: one column for each room and ten open cells
  // between them, ten rows deep.
  for (int y = 0; y < 10; ++y) rows.push_back("#1" + std::string(10, '.') + "2#");
  rows.push_back("##############");
  ASSERT_TRUE(build_stratum(holder, nullptr, nullptr, HandMap(rows, {{{{2, 5}}}, {{{11, 5}}}})));
  SetLogSwitch(0);
  EXPECT_FALSE(holder.floor->corridors.empty());
  const std::u16string log = Log();
  EXPECT_NE(log.find(u"corridor trace stopped"), std::u16string::npos);
  // The first and the last match are at the same place, so the message was written once.
  EXPECT_EQ(log.find(u"corridor trace stopped"), log.rfind(u"corridor trace stopped"));
}

}  // namespace route_graph_test
