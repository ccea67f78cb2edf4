// The floor's grid overlays without a device: what the caches return and forget, the geometry
// of the grid lines, marks and rays, the drawers' colours and priorities, the box pulse, the
// camera test of the projection, and a construction that throws.
#include "battle/stratum/overlays/grid_overlays.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <stdexcept>
#include <tuple>

#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/hand_map.h"
#include "battle/stratum/overlays/overlay_geometry.h"
#include "core/node/pre_shared.h"
#include "core/scene3d/render_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"

namespace grid_overlays_test {

using namespace tovrane::stratum;

namespace {

using test_support::HandMap;
using cells_t = std::vector<tovrane::horizontal_t<int>>;

// A 3 x 2 room with its lower right cell cut out, and a passage of two cells going right from
// its upper right cell:
//   #######
//   #111..#
//   #11####
//   #######
const std::vector<std::string> notched_room = {"#######", "#111..#", "#11####", "#######"};

// The node lists are declared before the holder and so destroyed after it: overlays join these
// lists, and the floor that keeps track of them goes first.
class GridOverlays : public ::testing::Test {
 protected:
  // No room records are passed. The overlays in these tests work from the cells alone, so the
  // digits in the picture are enough.
  floor_t& Build(const std::vector<std::string>& rows) {
    EXPECT_TRUE(build_stratum(holder_, &draw_nodes_, &advancer_nodes_, HandMap(rows, {})));
    return *holder_.floor;
  }
  // The priorities come in the order in which the list walks its nodes, which the tests compare as
  // well as the values.
  std::vector<std::int32_t> DrawPriorities() {
    std::vector<std::int32_t> priorities;
    draw_nodes_.for_each([&](tovrane::draw::node_t& node) { priorities.push_back(node.priority()); });
    return priorities;
  }

  test_support::GridGlobalsGuard guard_;
  tovrane::draw::container_t draw_nodes_;
  tovrane::advancer::container_t advancer_nodes_;
  floor_holder_t holder_;
};

bool IsNan(const D3DXVECTOR3& p) { return std::isnan(p.x) && std::isnan(p.y) && std::isnan(p.z); }

// The cache key is the list of cells in the given order plus the colour. The overlays stay in
// local variables, so a different address really means a different object and not reused memory.
TEST_F(GridOverlays, SameMarksAreSharedWhileHeldAndAnotherOrderIsAnotherOverlay) {
  floor_t& floor = Build(notched_room);
  const cells_t cells = {{1, 1}, {2, 2}};
  const auto first = point_marks(floor, cells, 0xFFFFFF00);
  EXPECT_EQ(point_marks(floor, cells, 0xFFFFFF00), first);
  EXPECT_NE(point_marks(floor, cells, 0xFFFF8000), first) << "another colour";
  const auto reversed = point_marks(floor, {{2, 2}, {1, 1}}, 0xFFFFFF00);
  EXPECT_NE(reversed, first);
  EXPECT_EQ(first->cells, cells);
}

TEST_F(GridOverlays, AnOverlayAskedForAgainAfterItsLastTokenIsNewAndTheOldEntryIsGone) {
  floor_t& floor = Build(notched_room);
  const cells_t cells = {{1, 1}};
  auto token = point_marks(floor, cells, 0xFFFFFF00);
  // A copy shares ownership, so the overlay lives until both tokens are released.
  auto second_token = token;
  token.reset();
  second_token.reset();
  // The cache holds weak references. The dead entry stays in the list until the next request,
  // which removes it, so the size below is 1 and not 2.
  EXPECT_TRUE(floor.overlays.point_marks[0].expired());
  const auto again = point_marks(floor, cells, 0xFFFFFF00);
  ASSERT_EQ(floor.overlays.point_marks.size(), 1u);
  EXPECT_EQ(floor.overlays.point_marks[0].lock(), again);

  auto lines = grid_lines(floor);
  EXPECT_EQ(grid_lines(floor), lines);
  // The segment list belongs to the floor and survives the overlay drawn from it. A new overlay
  // takes the same list instead of walking the cells again.
  const auto segments = floor.overlays.grid_segments;
  lines.reset();
  const auto new_lines = grid_lines(floor);
  EXPECT_EQ(floor.overlays.grid_line.lock(), new_lines);
  EXPECT_EQ(new_lines->source, segments) << "the segment list is built once";
}

// The keys differ by kind: cells in order for boxes, start, direction and colour for a ray,
// rectangle and direction for facing rays, and the rectangle for diagonals and frames.
TEST_F(GridOverlays, EveryCacheReturnsItsLiveOverlay) {
  floor_t& floor = Build(notched_room);
  const auto boxes = cell_boxes(floor, {{1, 1}, {2, 1}});
  EXPECT_EQ(cell_boxes(floor, {{1, 1}, {2, 1}}), boxes);
  EXPECT_NE(cell_boxes(floor, {{2, 1}, {1, 1}}), boxes);
  const auto ray = dir_ray(floor, {1, 1}, 2, 0xFFFF8000);
  EXPECT_EQ(dir_ray(floor, {1, 1}, 2, 0xFFFF8000), ray);
  EXPECT_NE(dir_ray(floor, {1, 1}, 3, 0xFFFF8000), ray);
  EXPECT_NE(dir_ray(floor, {2, 1}, 2, 0xFFFF8000), ray);
  const tovrane::h_rect_t<int> rect{1, 1, 3, 2};
  const auto facing = make_grid_dir(floor, rect, 2);
  EXPECT_EQ(make_grid_dir(floor, rect, 2), facing);
  EXPECT_NE(make_grid_dir(floor, rect, 4), facing);
  EXPECT_NE(make_grid_dir(floor, {1, 1, 3, 3}, 2), facing);
  const auto diagonals = grid_oblique_get(floor, rect);
  EXPECT_EQ(grid_oblique_get(floor, rect), diagonals);
  EXPECT_NE(grid_oblique_get(floor, {1, 1, 2, 2}), diagonals);
  const auto frame = grid_enclosed_get(floor, rect);
  EXPECT_EQ(grid_enclosed_get(floor, rect), frame);
}

TEST_F(GridOverlays, MakingAFrameDropsTheEntriesOfFramesThatHaveGone) {
  floor_t& floor = Build(notched_room);
  // The token is released at once, which leaves a dead entry behind. Making the next frame clears
  // it out, so frames that have gone do not pile up.
  grid_enclosed_get(floor, {2, 1, 3, 2}).reset();
  EXPECT_EQ(floor.overlays.frames.size(), 1u);
  const auto held = grid_enclosed_get(floor, {1, 1, 2, 2});
  ASSERT_EQ(floor.overlays.frames.size(), 1u);
  EXPECT_EQ(floor.overlays.frames.begin()->first, (tovrane::h_rect_t<int>{1, 1, 2, 2}));
}

// Passages drawn as ':' are off the floor and give no edges. The list then holds one segment of
// NaN points instead of being empty.
TEST_F(GridOverlays, AFloorWithoutFloorCellsHasOneNanSegment) {
  floor_t& floor = Build({"#####", "#:::#", "#####"});
  const auto segments = build_grid_line_list(floor);
  ASSERT_EQ(segments->size(), 2u);
  EXPECT_TRUE(IsNan((*segments)[0]));
  EXPECT_TRUE(IsNan((*segments)[1]));
}

// A segment as the two cell corners it joins (in half cells: world / 2.5), ends in order.
using edge_t = std::tuple<int, int, int, int>;
// Cells are 5 units wide, so their corners lie on multiples of 2.5 and become whole numbers:
// (-2.5, 7.5) turns into (-1, 3). Rounding absorbs small float errors.
edge_t Edge(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const auto half = [](float v) { return static_cast<int>(std::lround(v / 2.5f)); };
  edge_t e{half(a.x), half(a.z), half(b.x), half(b.z)};
  // The ends are swapped when the second is the smaller, so a segment drawn either way gives the
  // same tuple. Otherwise two neighbours drawing their common edge in opposite directions would
  // look like two edges.
  if (std::tie(std::get<2>(e), std::get<3>(e)) < std::tie(std::get<0>(e), std::get<1>(e))) {
    e = {std::get<2>(e), std::get<3>(e), std::get<0>(e), std::get<1>(e)};
  }
  return e;
}

TEST_F(GridOverlays, EveryEdgeOfTheFloorIsListedOnceAndTheOutlineIsClosed) {
  floor_t& floor = Build(notched_room);
  const auto segments = build_grid_line_list(floor);
  // A multiset keeps repeats, so an edge listed twice shows in its size even though the set built
  // from it looks right.
  std::multiset<edge_t> listed;
  for (std::size_t i = 0; i + 1 < segments->size(); i += 2) {
    EXPECT_FLOAT_EQ((*segments)[i].y, 0.2f);
    listed.insert(Edge((*segments)[i], (*segments)[i + 1]));
  }
  // Every edge of every floor cell, each once.
  std::set<edge_t> expected;
  for (int y = 0; y < floor.tipH; ++y) {
    for (int x = 0; x < floor.tipW; ++x) {
      // Only cells on the floor count, rooms and passages alike.
      if (!cell_at(floor, {x, y}).flag) continue;
      const D3DXVECTOR3 c = grid_index_to_world(grid_index({x, y}));
      const D3DXVECTOR3 ll(c.x - 2.5f, 0, c.z - 2.5f), lr(c.x + 2.5f, 0, c.z - 2.5f);
      const D3DXVECTOR3 ul(c.x - 2.5f, 0, c.z + 2.5f), ur(c.x + 2.5f, 0, c.z + 2.5f);
      expected.insert({Edge(ll, lr), Edge(ul, ur), Edge(ll, ul), Edge(lr, ur)});
    }
  }
  // Seven cells have 28 sides. Seven of these are shared by two cells, which leaves 21 edges.
  EXPECT_EQ(listed.size(), 21u);  // 7 cells, 7 shared edges
  EXPECT_EQ(std::set<edge_t>(listed.begin(), listed.end()), expected);
  EXPECT_EQ(std::set<edge_t>(listed.begin(), listed.end()).size(), listed.size()) << "an edge listed twice";
}

// The start cell is left out, and the ray runs on until it meets a wall, here at (6,1). A square
// takes five points, the last repeating the first, so three cells give 15.
TEST_F(GridOverlays, ARayMarksTheFloorCellsPastItsStart) {
  floor_t& floor = Build(notched_room);
  const std::vector<D3DXVECTOR3> ray = build_ray_squares(floor, {2, 1}, 2);
  ASSERT_EQ(ray.size(), 15u);  // (3,1), (4,1), (5,1)
  const D3DXVECTOR3 first = fpoint_to_world({3.0f, 1.0f});
  // The square reaches 2 units from the centre of a cell 5 wide, which leaves a gap of half a unit
  // to the cell's edge.
  EXPECT_FLOAT_EQ(ray[0].x, first.x - 2.0f);
  EXPECT_FLOAT_EQ(ray[0].z, first.z - 2.0f);
  EXPECT_FLOAT_EQ(ray[2].x, first.x + 2.0f);
  EXPECT_FLOAT_EQ(ray[2].z, first.z + 2.0f);
  EXPECT_EQ(ray[4], ray[0]) << "closed";
  EXPECT_EQ(build_ray_squares(floor, {1, 2}, 1).size(), 5u) << "(2,1) only";
}

// A blocked first step, an invalid direction and a start whose next x would overflow are treated
// alike: the result is one square of five NaN points, so it is not empty.
TEST_F(GridOverlays, ARayWithNothingToMarkIsOneNanSquare) {
  floor_t& floor = Build(notched_room);
  for (const auto& [start, direction] : {std::pair<tovrane::horizontal_t<int>, int>{{2, 2}, 2},  // (3,2) is a wall
                                         {{1, 1}, 0},                                             // the top wall
                                         {{1, 1}, 8},
                                         {{1, 1}, -1},
                                         {{INT_MAX, 1}, 2}}) {
    const std::vector<D3DXVECTOR3> ray = build_ray_squares(floor, start, direction);
    ASSERT_EQ(ray.size(), 5u) << start.x << " " << direction;
    for (const D3DXVECTOR3& p : ray) EXPECT_TRUE(IsNan(p));
  }
  // The helpers beneath behave the same for an empty list of cells: a NaN square of five points,
  // or four corners.
  EXPECT_TRUE(IsNan(cell_squares({})[4]));
  EXPECT_EQ(cell_corners({}).size(), 4u);
}

// A straight direction gets one ray per cell along the side it faces: for a rectangle of 2 x 1,
// two for up or down and one for left. A diagonal gets a single ray from its corner.
TEST_F(GridOverlays, FacingRaysStartOnTheSideTheRectangleFaces) {
  floor_t& floor = Build(notched_room);
  const tovrane::h_rect_t<int> rect{1, 1, 3, 2};  // 2 x 1
  const auto up = make_grid_dir(floor, rect, 0);
  ASSERT_EQ(up->rays.size(), 2u);
  EXPECT_EQ(up->rays[0]->start, (tovrane::horizontal_t<int>{1, 1}));
  EXPECT_EQ(up->rays[1]->start, (tovrane::horizontal_t<int>{2, 1}));
  for (const auto& ray : up->rays) {
    EXPECT_EQ(ray->direction, 0);
    EXPECT_EQ(ray->colour, implement_t::facing_ray_colour);
  }
  const auto up_right = make_grid_dir(floor, rect, 1);
  ASSERT_EQ(up_right->rays.size(), 1u);
  EXPECT_EQ(up_right->rays[0]->start, (tovrane::horizontal_t<int>{2, 1}));
  EXPECT_EQ(make_grid_dir(floor, rect, 6)->rays.size(), 1u);
  EXPECT_EQ(make_grid_dir(floor, rect, 4)->rays.size(), 2u);
  EXPECT_TRUE(make_grid_dir(floor, rect, 8)->rays.empty());

  const auto diagonals = grid_oblique_get(floor, rect);
  // The order is up right, down right, down left, up left. The rectangle is one cell high, so its
  // upper and lower corners fall on the same cell and the starts come in pairs.
  const std::pair<tovrane::horizontal_t<int>, int> expected[4] = {{{2, 1}, 1}, {{2, 1}, 3}, {{1, 1}, 5}, {{1, 1}, 7}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(diagonals->rays[i]->start, expected[i].first);
    EXPECT_EQ(diagonals->rays[i]->direction, expected[i].second);
    EXPECT_EQ(diagonals->rays[i]->colour, implement_t::diagonal_ray_colour);
  }
  // The diagonals take their rays from the dir_ray cache, so asking for the same start, direction
  // and colour finds the ray already held here.
  EXPECT_EQ(diagonals->rays[1], dir_ray(floor, {2, 1}, 3, implement_t::diagonal_ray_colour)) << "shared rays";
}

// The first drawer takes about three quarters of the alpha and the second about a quarter: 0xFF
// becomes 0xBF and 0x40, and 0x80 becomes 0x5F and 0x20. For the lines, the strong pass is depth
// tested and the faint one is not, so parts behind something still show weakly.
TEST_F(GridOverlays, DrawersScaleTheAlphaAndKeepTheColour) {
  floor_t& floor = Build(notched_room);
  const auto boxes = cell_boxes(floor, {{1, 1}});
  EXPECT_EQ(boxes->colours[0], 0x5FFF4000u);
  EXPECT_EQ(boxes->colours[1], 0x20FF4000u);
  const auto marks = point_marks(floor, {{1, 1}}, 0x80FF4000);
  EXPECT_EQ(marks->drawers[0]->colour, 0x5FFF4000u);
  EXPECT_EQ(marks->drawers[1]->colour, 0x20FF4000u);
  const auto lines = grid_lines(floor);
  EXPECT_EQ(lines->drawers[0]->colour, 0xBFFFFFFFu);
  EXPECT_EQ(lines->drawers[1]->colour, 0x40FFFFFFu);
  EXPECT_EQ(lines->drawers[0]->depth_test, TRUE);
  EXPECT_EQ(lines->drawers[1]->depth_test, FALSE);
}

TEST_F(GridOverlays, EachNodeJoinsTheFloorsListsAtItsPriority) {
  floor_t& floor = Build(notched_room);
  const auto lines = grid_lines(floor);
  const auto ray = dir_ray(floor, {1, 1}, 2, 0xFFFF8000);
  // Nodes are listed in the order they joined, not sorted: three for the lines, then three for the
  // ray.
  EXPECT_EQ(DrawPriorities(), (std::vector<std::int32_t>{INT_MIN + 5, INT_MIN + 5, 6, INT_MIN + 6, INT_MIN + 6, 7}));
  // Emptying the list leaves just the nodes of the next overlay to compare. The advancer list is
  // not emptied, yet it holds the two box drawers alone, so lines and rays add nothing there.
  draw_nodes_.clear();
  const auto boxes = cell_boxes(floor, {{1, 1}});
  EXPECT_EQ(DrawPriorities(), (std::vector<std::int32_t>{INT_MIN + 5, INT_MIN + 5, 6}));
  std::vector<std::int32_t> advanced;
  advancer_nodes_.for_each([&](tovrane::advancer::node_t& node) { advanced.push_back(node.priority()); });
  EXPECT_EQ(advanced, (std::vector<std::int32_t>{INT_MIN + 5, 6}));
  draw_nodes_.clear();
  const auto frame = grid_enclosed_get(floor, {1, 1, 2, 2});
  EXPECT_EQ(DrawPriorities(), (std::vector<std::int32_t>{INT_MIN + 15, 16}));
}

// While the scene stands still the phase keeps its value. When it runs, the phase grows by twice
// the frame time: two steps of 0.5 give 2.0, and the factor is the absolute cosine of that.
TEST_F(GridOverlays, TheBoxesPulseOnlyWhileTheSceneRuns) {
  floor_t& floor = Build(notched_room);
  const auto boxes = cell_boxes(floor, {{1, 1}});
  implement_t::base_box_n::drawer_t& drawer = *boxes->drawers[0];
  tovrane::advancer::state_t state;
  state.frame_time = 0.5;
  drawer.advance(state);
  EXPECT_EQ(drawer.phase, 0.0);
  EXPECT_EQ(drawer.factor, 1.0);
  state.running = true;
  drawer.advance(state);
  drawer.advance(state);
  EXPECT_DOUBLE_EQ(drawer.phase, 2.0);
  EXPECT_DOUBLE_EQ(drawer.factor, std::fabs(std::cos(2.0)));
  // Advancing through the list reaches both drawers. The first goes from 2.0 to 3.0, while the
  // second was not stepped above and gets its first 1.0.
  advancer_nodes_.advance(state);
  EXPECT_DOUBLE_EQ(drawer.phase, 3.0);
  EXPECT_DOUBLE_EQ(boxes->drawers[1]->phase, 1.0) << "each drawer keeps its own phase";
}

// The camera record as the 3D part leaves it: a view straight down on the notched room.
void LookDownOnTheRoom(const std::uint32_t revision) {
  // This writes to a global record, so the caller has to save it beforehand and restore it
  // afterwards.
  tovrane::core::view_record_t& record = tovrane::core::view_record();
  record.revised_viewport = {0, 0, 1280, 720, 0.0f, 1.0f};
  D3DXMATRIX view, projection;
  // The view runs straight down the y axis, so up has to be another axis. With y as up, the
  // look-at matrix could not be formed.
  const D3DXVECTOR3 eye(-2.5f, 60.0f, 0.0f), at(-2.5f, 0.0f, 0.0f), up(0.0f, 0.0f, 1.0f);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 16.0f / 9.0f, 1.0f, 200.0f);
  record.revised_view_projection = view * projection;
  // The overlays compare this number to decide whether to project again; a changed matrix under
  // the old number would go unnoticed.
  record.revision = revision;
}

TEST_F(GridOverlays, ProjectionFollowsTheCameraRevisionNotTheScreen) {
  floor_t& floor = Build(notched_room);
  // The camera record and the screen rectangle are global and are put back at the end. The checks
  // in between are EXPECTs, because a failing ASSERT would return early and leave them changed.
  const tovrane::core::view_record_t saved_record = tovrane::core::view_record();
  const RECT saved_screen = tovrane::ShellGlobals().ScreenRect;
  tovrane::ShellGlobals().ScreenRect = {0, 0, 1280, 720};
  const auto marks = point_marks(floor, {{1, 1}, {40, 1}}, 0xFFFFFF00);  // the second far off the screen
  const auto boxes = cell_boxes(floor, {{1, 1}, {2, 1}, {40, 1}});
  LookDownOnTheRoom(7);
  const tovrane::draw::state_t state;
  marks->prepare(state);
  boxes->prepare(state);
  EXPECT_EQ(marks->seen_revision, 7u);
  // One of the two squares is on the screen, so five of ten points remain. They are still world
  // points; the projection just decides which squares to keep.
  EXPECT_EQ(marks->visible.size(), 5u);
  EXPECT_EQ(marks->visible[0], marks->source[0]) << "world points are kept";
  EXPECT_EQ(boxes->vertices.size(), 8u);
  // A box is four vertices and two triangles. The second box repeats the pattern with 4 added, and
  // the third, off the screen, adds neither vertices nor indices.
  EXPECT_EQ(boxes->indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
  EXPECT_FLOAT_EQ(boxes->vertices[0].rhw, 1.0f);

  // Shrinking the screen would cull everything if the overlays projected again, so the unchanged
  // sizes show that prepare stopped at the revision check.
  tovrane::ShellGlobals().ScreenRect = {0, 0, 1, 1};  // nothing lies there
  marks->prepare(state);
  boxes->prepare(state);
  EXPECT_EQ(marks->visible.size(), 5u) << "the same revision projects nothing";
  EXPECT_EQ(boxes->vertices.size(), 8u);

  LookDownOnTheRoom(8);
  marks->prepare(state);
  boxes->prepare(state);
  EXPECT_TRUE(marks->visible.empty());
  EXPECT_TRUE(boxes->vertices.empty());
  EXPECT_TRUE(boxes->indices.empty()) << "cut to what is visible";
  tovrane::ShellGlobals().ScreenRect = saved_screen;
  tovrane::core::view_record() = saved_record;
}

// A mark overlay whose construction fails after its line part was made.
class failing_marks_t : public implement_t::raw_grid_pts_t {
 public:
  // The base class is complete when this body throws, so its destructor runs but this class's own
  // does not. Whatever the base registered has to be undone by the base and its members.
  failing_marks_t(const std::weak_ptr<failing_marks_t>& self, const floor_t& floor, cells_t cells)
      : raw_grid_pts_t(self, floor, std::move(cells), 0xFFFFFFFF) {
    throw std::runtime_error("no room");
  }
};

TEST_F(GridOverlays, AConstructionThatThrowsLeavesNothingRegistered) {
  floor_t& floor = Build(notched_room);
  // Counted after Build, so anything the floor itself registered is already included.
  const std::size_t listeners = tovrane::GetResetCallbacks().size();
  EXPECT_THROW(tovrane::pre_shared::make<failing_marks_t>(floor, cells_t{{1, 1}}), std::runtime_error);
  EXPECT_EQ(tovrane::GetResetCallbacks().size(), listeners);
  EXPECT_FALSE(draw_nodes_.has_live());
  // A normal overlay does raise the count by one and put live nodes in the list, which shows that
  // the checks above would have noticed something left behind.
  const auto marks = point_marks(floor, {{1, 1}}, 0xFFFFFFFF);
  EXPECT_EQ(tovrane::GetResetCallbacks().size(), listeners + 1);
  EXPECT_TRUE(draw_nodes_.has_live());
}

}  // namespace

}  // namespace grid_overlays_test
