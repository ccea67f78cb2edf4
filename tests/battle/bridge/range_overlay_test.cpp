// The skill and item range overlays: the reach, aim and target lists made from scripted
// evaluations, the nearest single candidate, the units moved aside while an evaluation runs,
// and the throw arrow of a thrown item.
#include "battle/bridge/range_overlay.h"

#include <gtest/gtest.h>

#include <cmath>

#include "battle/bridge/bridge_fixture.h"
#include "battle/stratum/grid.h"
#include "data/bridge/shared_pair.h"

namespace battle_test {
namespace {

using tovrane::h_rect_t;
using tovrane::horizontal_t;
using cells_t = std::vector<horizontal_t<int>>;

// Skills of the fixture.
enum : std::int32_t {
  // The rows for these ids are written in SetUp; each id differs from kReachSkill in the one
  // property its test needs.
  kReachSkill = 0x22000700,   // the player's attack stands for it
  kWholeUnits = 0x22000701,   // marks whole units (ids F0 and F6 at bytes 12 and 16), bit 6 of byte 84
  kAimUnits = 0x22000702,     // byte 83 bit 3, marks whole units
  kNeutralsOut = 0x22000703,  // byte 82 bit 5
  kExtraCells = 0x22000704,   // effect type 55
  kThrowNear = 0x22000705,    // effect type 1, range 6, arc 0.5
  kThrowFar = 0x22000706,     // effect type 1, range 6, arc 2.0
  kThrowReach = 0x22000707,   // evaluated as a throw, no arrow
};

// Makes an 88-byte row with the id at its start and byte 84 set; the caller chains further fields
// onto it.
FldRecord Skill(std::int32_t id, std::uint8_t byte84 = 0x80) {
  return FldRecord(88).Set(0, id).Set<std::uint8_t>(84, byte84);
}

class RangeOverlay : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    // Bytes 28, 32 and 52 hold the effect type, the range and the arc. The two arrow skills differ
    // in the arc alone, so that is what changes their arrows.
    WriteTable("btSkill", test_support::Fld1(88, {
        Skill(kCarrier, 0xC0),
        Skill(kReachSkill),
        Skill(kWholeUnits, 0xC0).Set(12, 0x220000F0).Set(16, 0x220000F6),
        Skill(kAimUnits).Set(12, 0x220000F5).Set(16, 0x220000F0).Set<std::uint8_t>(83, 0x08),
        Skill(kNeutralsOut).Set<std::uint8_t>(82, 0x20),
        Skill(kExtraCells).Set(28, 55),
        Skill(kThrowNear, 0).Set(28, 1).Set(32, 6).Set(52, 0.5f),
        Skill(kThrowFar, 0).Set(28, 1).Set(32, 6).Set(52, 2.0f),
        Skill(kThrowReach, 0).Set(28, 2)}));
    player = MakePlayer({3, 4});
    player->dir = 4;
  }

  const tovrane::info::skillinf_t& SkillOf(std::int32_t id) {
    const tovrane::info::skillinf_t* skill = tovrane::info::skillinf_find(id);
    EXPECT_NE(skill, nullptr);
    return *skill;
  }
  template <class Unit>
  std::shared_ptr<Unit> Place(std::shared_ptr<Unit> unit, horizontal_t<int> at) {
    // The size sets the exclusive right and lower edges: size 2 at (5, 2) gives 5, 2, 7, 4. A test
    // has to set the size before placing the unit.
    unit->has_area_t::area = {at.x, at.y, at.x + unit->size, at.y + unit->size};
    return unit;
  }
  std::shared_ptr<tovrane::battle::unit::unit_t> Enemy(horizontal_t<int> at) {
    return Place(MakeEnemy(1), at);
  }

  tovrane::camp::overlay_t SkillOverlay(std::int32_t id) {
    tovrane::camp::overlay_t out;
    // The bridge lasts for this call only, so whatever the overlay needs later must be held by its
    // token.
    MakeBridge()->skill_range_overlay(&out, &SkillOf(id));
    return out;
  }
  tovrane::camp::overlay_t ItemOverlay(std::int32_t id, const tovrane::data::item_t* item = nullptr) {
    tovrane::camp::overlay_t out;
    MakeBridge()->item_range_overlay(&out, &SkillOf(id), item);
    return out;
  }
  static std::shared_ptr<const overlay_bundle_t> Bundle(const tovrane::camp::overlay_t& overlay) {
    // Fits an overlay without an arrow. With an arrow the token holds a pair, which the arrow test
    // takes apart itself.
    return std::static_pointer_cast<const overlay_bundle_t>(overlay.token);
  }
  template <class Overlay>
  static cells_t Cells(const std::shared_ptr<Overlay>& overlay) {
    // An absent list reads as an empty one, so a test that cares about the difference checks the
    // pointer itself.
    return overlay ? overlay->cells : cells_t{};
  }

  std::shared_ptr<tovrane::battle::unit::player_unit_t> player;
};

TEST_F(RangeOverlay, WithoutAPlayerBothSlotsAnswerEmpty) {
  system.units.clear();
  // A candidate is ready, so the empty answers come from the missing player and not from an empty
  // evaluation.
  logic.targets = {{{{{3, 5}}, {}}}, false};
  for (const auto& overlay : {SkillOverlay(kReachSkill), ItemOverlay(kThrowNear)}) {
    EXPECT_EQ(overlay.token, nullptr);
    EXPECT_FALSE(overlay.low_reach);
  }
}

TEST_F(RangeOverlay, NoCandidateLeavesOnlyTheGridLines) {
  const auto overlay = SkillOverlay(kReachSkill);
  const auto bundle = Bundle(overlay);
  ASSERT_NE(bundle, nullptr);
  EXPECT_NE(bundle->grid, nullptr);
  EXPECT_EQ(bundle->reach, nullptr);
  EXPECT_EQ(bundle->aim, nullptr);
  EXPECT_EQ(bundle->targets, nullptr);
  EXPECT_FALSE(overlay.low_reach);
  // One query is enough for the overlay. It is marked as an attack and carries the player's facing
  // and an empty seed, because nothing here draws at random.
  ASSERT_EQ(logic.queries.size(), 1u);
  EXPECT_TRUE(logic.queries[0].attack);
  EXPECT_EQ(logic.queries[0].facing, 4);
  EXPECT_FALSE(logic.queries[0].flag);
  EXPECT_EQ(logic.queries[0].seed, (tovrane::battle::logic::skill_rng_t{}));
}

// A case holds the candidates in the order of the evaluation and the position of the one that has
// to remain.
struct nearest_case {
  const char* name;
  std::vector<cells_t> candidates;
  std::size_t winner;
};

class NearestCandidate : public RangeOverlay, public ::testing::WithParamInterface<nearest_case> {};

// The player stands at (3, 4).
INSTANTIATE_TEST_SUITE_P(
    Ties, NearestCandidate,
    ::testing::Values(nearest_case{"FirstPoint", {{{6, 4}}, {{4, 4}}}, 1},
                      nearest_case{"SecondPointOnATie", {{{6, 4}, {9, 4}}, {{3, 7}, {3, 6}}}, 1},
                      nearest_case{"NearestCellOnATie", {{{6, 4}, {6, 5}}, {{3, 7}, {6, 3}, {3, 5}}}, 1},
                      nearest_case{"FirstOfEquals", {{{6, 4}}, {{0, 4}}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Distances run from (3, 4). The first points decide, 3 against 1 in the first case. On a tie the
// second points do, 6 against 2, then the nearest cell, 3 against 1, and at last the earlier
// candidate.
TEST_P(NearestCandidate, KeepsOnlyTheNearest) {
  // The true asks for a single candidate. The test of whole units passes false and keeps both of
  // its candidates.
  target_evaluation_t evaluation{{}, true};
  for (const cells_t& cells : GetParam().candidates) evaluation.candidates.push_back({cells, {}});
  logic.targets = evaluation;
  cells_t expected = GetParam().candidates[GetParam().winner];
  // The overlay lists its cells in cell_order, so the expected cells are sorted the same way.
  std::sort(expected.begin(), expected.end(), cell_order{});
  EXPECT_EQ(Cells(Bundle(SkillOverlay(kReachSkill))->aim), expected);
}

// Three units stand in row 6, but only the one that is neither fading nor out of play is boxed.
TEST_F(RangeOverlay, AnInexactEvaluationAimsAtItsCellsAndBoxesTheUnitsItReaches) {
  const auto enemy = Enemy({3, 6});
  const auto fading = Enemy({2, 6});
  const auto gone = Enemy({4, 6});
  gone->second_form = true;  // its second form and nothing holding it: out of play
  presentation.fading.insert(fading->id);
  logic.targets = {{{{{3, 7}, {3, 5}, {3, 6}}, {enemy, fading, gone}}}, true};
  const auto overlay = SkillOverlay(kReachSkill);
  const auto bundle = Bundle(overlay);
  EXPECT_EQ(Cells(bundle->reach), cells_t{});
  EXPECT_EQ(Cells(bundle->aim), (cells_t{{3, 5}, {3, 6}, {3, 7}}));
  EXPECT_EQ(Cells(bundle->targets), (cells_t{{3, 6}}));
  EXPECT_TRUE(overlay.low_reach) << "row 7 lies three rows below the player";
}

// The nearest cell with a unit becomes the aim and the other cells on the floor become the reach,
// so (3, 6) must not appear in both.
TEST_F(RangeOverlay, AnExactEvaluationReachesItsCellsAndAimsAtTheNearestUnitCell) {
  const auto near_enemy = Enemy({3, 6});
  const auto far_enemy = Enemy({3, 7});
  // (6, 8) is off the floor.
  logic.throw_reach = {{{{{3, 7}, {3, 5}, {3, 6}, {6, 8}, {5, 8}}, {far_enemy, near_enemy}}}, true};
  const auto overlay = ItemOverlay(kThrowReach);
  const auto bundle = Bundle(overlay);
  // Of the five cells (3, 6) went to the aim and (6, 8) was dropped, which leaves three.
  EXPECT_EQ(Cells(bundle->reach), (cells_t{{3, 5}, {3, 7}, {5, 8}}));
  EXPECT_EQ(Cells(bundle->aim), (cells_t{{3, 6}}));
  EXPECT_EQ(Cells(bundle->targets), (cells_t{{3, 6}, {3, 7}}));
  EXPECT_TRUE(overlay.low_reach);
  EXPECT_EQ(logic.throw_facings, std::vector<std::int32_t>{4});

  logic.throw_reach = {{{{{3, 5}, {4, 5}}, {}}}, true};
  EXPECT_FALSE(ItemOverlay(kThrowReach).low_reach) << "one row below is not low";
}

// The throw and the carried skill reach different enemies, so the boxed cell shows which
// evaluation was used.
TEST_F(RangeOverlay, AnItemCarryingASkillBoxesWhomThatSkillReaches) {
  const auto thrown_at = Enemy({3, 6});
  const auto carried_at = Enemy({5, 5});
  logic.throw_reach = {{{{{3, 5}, {3, 6}}, {thrown_at}}}, true};
  logic.by_skill[kCarrier] = {{{{{5, 5}}, {carried_at}}}, true};
  tovrane::data::item_t item;
  tovrane::data::make_item_record(item, tovrane::info::unitinf_find(kCarrier), 2);
  const auto bundle = Bundle(ItemOverlay(kThrowReach, &item));
  // The enemy at (3, 6) is hit by the throw but not boxed, because the carried skill reaches only
  // the one at (5, 5).
  EXPECT_EQ(Cells(bundle->targets), (cells_t{{5, 5}}));
  ASSERT_EQ(logic.queries.size(), 1u);
  EXPECT_EQ(logic.queries[0].skill, kCarrier);
  EXPECT_TRUE(logic.queries[0].flag);
  EXPECT_EQ(logic.queries[0].seed.skill, kCarrier);
}

// The evaluation names one cell for the large enemy and a cell beside the small one, and the
// overlay has to fill in the cells the units really cover.
TEST_F(RangeOverlay, SkillsMarkingWholeUnitsReachEveryCellOfThem) {
  auto big = MakeEnemy(1);
  big->size = 2;
  Place(big, {5, 2});
  const auto small = Enemy({1, 1});
  logic.targets = {{{{{5, 3}}, {big}}, {{{1, 2}}, {small}}}, false};
  const auto whole = Bundle(SkillOverlay(kWholeUnits));
  EXPECT_EQ(Cells(whole->aim), (cells_t{{1, 2}, {5, 3}}));
  // The large enemy covers four cells. (5, 3) is already aimed at, so its other three go to the
  // reach, together with the small enemy's own cell.
  EXPECT_EQ(Cells(whole->reach), (cells_t{{1, 1}, {5, 2}, {6, 2}, {6, 3}}));
  EXPECT_EQ(Cells(whole->targets), (cells_t{{1, 1}, {5, 2}, {6, 2}, {5, 3}, {6, 3}}));
  EXPECT_TRUE(logic.queries.back().flag);
  EXPECT_EQ(logic.queries.back().seed,
            (tovrane::battle::logic::skill_rng_t{0x220000F0, tovrane::Xorshift::xorshift_t<64>(88172645463325252ull)}));

  const auto aimed = Bundle(SkillOverlay(kAimUnits));
  // For this skill the covered cells themselves are the aim, so nothing is left for reach or
  // targets.
  EXPECT_EQ(Cells(aimed->aim), (cells_t{{1, 1}, {5, 2}, {6, 2}, {5, 3}, {6, 3}}));
  EXPECT_EQ(aimed->reach, nullptr);
  EXPECT_EQ(aimed->targets, nullptr);
}

TEST_F(RangeOverlay, EffectType55AddsItsExtraCells) {
  logic.targets = {{{{{3, 6}, {3, 5}}, {}}}, true};
  // One extra cell is new and one is already aimed at, to show that the overlap stays out of the
  // reach.
  logic.extra = {{7, 2}, {3, 6}};
  const auto bundle = Bundle(SkillOverlay(kExtraCells));
  EXPECT_EQ(Cells(bundle->targets), (cells_t{{7, 2}, {3, 6}}));
  EXPECT_EQ(Cells(bundle->reach), (cells_t{{7, 2}})) << "a cell already aimed at is no reach";
  EXPECT_EQ(Cells(bundle->aim), (cells_t{{3, 5}, {3, 6}}));
}

// The bundles are new each time, but their lists are shared as long as the first bundle still
// holds them, even though each call makes its own bridge.
TEST_F(RangeOverlay, AskingTwiceSharesTheLiveOverlays) {
  const auto enemy = Enemy({3, 6});
  logic.throw_reach = {{{{{3, 5}, {3, 6}, {3, 7}}, {enemy}}}, true};
  const auto first = Bundle(ItemOverlay(kThrowReach));
  const auto second = Bundle(ItemOverlay(kThrowReach));
  EXPECT_NE(first, second);
  EXPECT_EQ(first->grid, second->grid);
  EXPECT_EQ(first->reach, second->reach);
  EXPECT_EQ(first->aim, second->aim);
  EXPECT_EQ(first->targets, second->targets);
}

// Units the player cannot see must not influence the evaluation. They are moved away for its
// duration and have to be back afterwards, also when it throws.
TEST_F(RangeOverlay, UnitsOutOfViewStandAsideOnlyWhileTheEvaluationRuns) {
  Place(player, {2, 8});  // in the passage: the view is limited
  const auto enemy = Enemy({4, 8});
  const auto ally = Place(MakeAlly(1), {1, 8});
  const auto neutral = Place(Enter<unit_test::TestUnit>(Record(unit_test::kEnemy, 0)), {9, 8});
  const auto seen = Enemy({3, 8});
  logic.out_of_view = {enemy->id, ally->id, neutral->id};
  // A one-cell area far off the floor, where no evaluated cell can meet it.
  const h_rect_t<int> aside = {327670, 327670, 327671, 327671};

  SkillOverlay(kAimUnits);
  EXPECT_EQ(logic.areas_seen[enemy->id], aside);
  EXPECT_EQ(logic.areas_seen[neutral->id], aside);
  EXPECT_EQ(logic.areas_seen[ally->id], (h_rect_t<int>{1, 8, 2, 9})) << "on the player's side";
  EXPECT_EQ(logic.areas_seen[seen->id], (h_rect_t<int>{3, 8, 4, 9})) << "in view";
  EXPECT_EQ(enemy->area(), (h_rect_t<int>{4, 8, 5, 9}));
  EXPECT_EQ(neutral->area(), (h_rect_t<int>{9, 8, 10, 9}));

  // For this skill only the neutral unit is moved; the hidden enemy keeps its place.
  SkillOverlay(kNeutralsOut);
  EXPECT_EQ(logic.areas_seen[neutral->id], aside);
  EXPECT_EQ(logic.areas_seen[enemy->id], (h_rect_t<int>{4, 8, 5, 9})) << "on a side";

  SkillOverlay(kReachSkill);
  EXPECT_EQ(logic.areas_seen[neutral->id], (h_rect_t<int>{9, 8, 10, 9})) << "nothing stands aside";

  logic.throws = true;
  // The exception passes through the bridge, so the areas have to be restored on that way out as
  // well.
  EXPECT_THROW(SkillOverlay(kAimUnits), std::runtime_error);
  EXPECT_EQ(enemy->area(), (h_rect_t<int>{4, 8, 5, 9})) << "back after the evaluation threw";
  EXPECT_EQ(neutral->area(), (h_rect_t<int>{9, 8, 10, 9}));
}

// The hidden enemy is nearer than the visible one, so aiming at (4, 8) proves that view is weighed
// before distance.
TEST_F(RangeOverlay, WithAViewLimitUnitsOutOfViewAreNeitherAimedAtNorBoxed) {
  Place(player, {2, 8});
  player->dir = 2;
  const auto hidden = Enemy({3, 8});
  const auto seen = Enemy({4, 8});
  logic.out_of_view = {hidden->id};
  logic.throw_reach = {{{{{3, 8}, {4, 8}, {5, 8}}, {hidden, seen}}}, true};
  const auto bundle = Bundle(ItemOverlay(kThrowReach));
  EXPECT_EQ(Cells(bundle->aim), (cells_t{{4, 8}})) << "the nearest cell of a unit in view";
  EXPECT_EQ(Cells(bundle->targets), (cells_t{{4, 8}}));
  // The hidden enemy's cell stays in the reach as an ordinary cell, so nothing there gives the
  // unit away.
  EXPECT_EQ(Cells(bundle->reach), (cells_t{{3, 8}, {5, 8}}));
  ASSERT_FALSE(logic.views.empty());
  EXPECT_EQ(logic.views[0][0], -1) << "the passage";
}

// The enemy is listed as out of view, but in a room the overlay does not ask for the view, so the
// unit keeps its area.
TEST_F(RangeOverlay, InARoomWithoutWholeFloorSightNobodyStandsAside) {
  const auto enemy = Enemy({4, 4});
  logic.out_of_view = {enemy->id};
  SkillOverlay(kAimUnits);
  EXPECT_EQ(logic.areas_seen[enemy->id], (h_rect_t<int>{4, 4, 5, 5}));
  EXPECT_TRUE(logic.views.empty());
}

struct arrow_case {
  const char* name;
  std::int32_t skill;
  std::int32_t facing;
  // The distance of the tip from the player's cell. The far throw has 5.85 diagonally, 4.68 upward
  // after the factor 0.8, and 7.02 downward after 1.2.
  float length;  // in cells
  float width;
  float arc;
  bool low;
};

class ThrowArrow : public RangeOverlay, public ::testing::WithParamInterface<arrow_case> {};

INSTANTIATE_TEST_SUITE_P(
    Facings, ThrowArrow,
    ::testing::Values(arrow_case{"UpNear", kThrowNear, 0, 4.0f, 3.75f, 0.5612310f, false},
                      arrow_case{"UpFar", kThrowFar, 0, 5.85f * 0.8f, 7.5f, 1.7817974f, false},
                      arrow_case{"DownRightNear", kThrowNear, 3, 3.75f, 3.75f, 0.5612310f, true},
                      arrow_case{"DownRightFar", kThrowFar, 3, 5.85f, 7.5f, 1.7817974f, true},
                      arrow_case{"DownNear", kThrowNear, 4, 3.75f, 3.75f, 0.5612310f, true},
                      arrow_case{"DownFar", kThrowFar, 4, 5.85f * 1.2f, 7.5f, 1.7817974f, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Rebuilds both ends of the arrow from the facing and compares them with the one the presentation
// was given.
TEST_P(ThrowArrow, RunsFromThePlayerInItsFacing) {
  const arrow_case& c = GetParam();
  player->dir = c.facing;
  const auto overlay = ItemOverlay(c.skill);
  ASSERT_EQ(presentation.arrows.size(), 1u);
  const auto& arrow = presentation.arrows[0];
  const auto offset = tovrane::stratum::dir_offset(c.facing);
  const auto world = [&](float scale) {
    // Scales the step of the facing from the player's cell (3, 4). Facing down, the arrow starts
    // at (3, 4.35), and a length of 3.75 ends at (3, 7.75).
    return tovrane::stratum::fpoint_to_world({3.0f + offset.dx * scale, 4.0f + offset.dy * scale});
  };
  const D3DXVECTOR3 start = world(0.35f), end = world(c.length);
  EXPECT_NEAR(arrow.start.x, start.x, 1e-4);
  EXPECT_NEAR(arrow.start.z, start.z, 1e-4);
  EXPECT_NEAR(arrow.end.x, end.x, 1e-4);
  EXPECT_NEAR(arrow.end.z, end.z, 1e-4);
  EXPECT_FLOAT_EQ(arrow.width, c.width);
  EXPECT_NEAR(arrow.arc, c.arc, 1e-5);
  EXPECT_FLOAT_EQ(arrow.size, 3.75f);
  EXPECT_EQ(overlay.low_reach, c.low);
  // With an arrow the token is a pair: the usual bundle first and the arrow second, so that both
  // live as long as the overlay.
  const auto pair = std::static_pointer_cast<const tovrane::camp::token_pair_t>(overlay.token);
  EXPECT_NE(std::static_pointer_cast<const overlay_bundle_t>(pair->first)->grid, nullptr);
  EXPECT_EQ(pair->second, presentation.last_arrow.lock());
}

}  // namespace
}  // namespace battle_test
